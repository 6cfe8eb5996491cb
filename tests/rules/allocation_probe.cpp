#include "allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace rules::testing {
namespace {

std::atomic<bool> g_probing{false};
std::atomic<size_t> g_largest{0};

void Record(size_t size) {
  if (!g_probing.load(std::memory_order_relaxed)) return;
  size_t largest = g_largest.load(std::memory_order_relaxed);
  while (size > largest && !g_largest.compare_exchange_weak(largest, size)) {
  }
}

}  // namespace

AllocationProbe::AllocationProbe() {
  g_largest = 0;
  g_probing = true;
}

AllocationProbe::~AllocationProbe() { g_probing = false; }

size_t AllocationProbe::Largest() const { return g_largest.load(); }

}  // namespace rules::testing

// The test binary's allocation functions: the standard behaviour over malloc, with every
// size reported to an active probe. Every unaligned form is replaced, so all of them meet
// the same free (a sanitizer's own forms would not).
namespace {

void* Allocate(std::size_t size) {
  rules::testing::Record(size);
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
  if (void* memory = Allocate(size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

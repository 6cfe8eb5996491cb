#include "allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace vntest {
namespace {

std::atomic<bool> g_probing{false};
std::atomic<size_t> g_largest{0};
// The size of the next allocation that fails; 0 when none is to fail.
thread_local size_t t_failingSize = 0;
// Allocations of that size left to pass before the one that fails.
thread_local size_t t_sizedToPass = 0;
thread_local bool t_failed = false;

void Record(size_t size) {
  if (!g_probing.load(std::memory_order_relaxed)) return;
  size_t largest = g_largest.load(std::memory_order_relaxed);
  while (size > largest && !g_largest.compare_exchange_weak(largest, size)) {
  }
}

// True when an allocation of `size` bytes is the one to fail.
bool FailsNow(size_t size) {
  if (t_failingSize == 0 || size != t_failingSize) return false;
  if (t_sizedToPass > 0) {
    --t_sizedToPass;
    return false;
  }
  t_failingSize = 0;
  t_failed = true;
  return true;
}

}  // namespace

ScopedAllocationFailure::ScopedAllocationFailure(size_t bytes, size_t occurrence) {
  t_failed = false;
  t_failingSize = bytes;
  t_sizedToPass = occurrence > 0 ? occurrence - 1 : 0;
}

ScopedAllocationFailure::~ScopedAllocationFailure() { t_failingSize = 0; }

bool ScopedAllocationFailure::Failed() const { return t_failed; }

AllocationProbe::AllocationProbe() {
  g_largest = 0;
  g_probing = true;
}

AllocationProbe::~AllocationProbe() { g_probing = false; }

size_t AllocationProbe::Largest() const { return g_largest.load(); }

}  // namespace vntest

// The test binary's allocation functions: the standard behaviour over malloc, with every
// size reported to an active probe. Every unaligned form is replaced, so all of them meet
// the same free (a sanitizer's own forms would not).
namespace {

void* Allocate(std::size_t size) {
  if (vntest::FailsNow(size)) return nullptr;
  vntest::Record(size);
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

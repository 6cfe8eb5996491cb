/*
 * Replaces the global operator new and delete so that each block is added to a shared atomic total
 * when allocated and subtracted when freed. Allocation also raises the peak, which a reset lowers
 * to the current total.
 */
#include "heap_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
namespace {

std::atomic<size_t> g_inUse{0};
std::atomic<size_t> g_peak{0};

void* Allocate(std::size_t size) {
  // Asking for one byte when size is zero leaves null to mean failure only.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) return nullptr;
  // The usable size can exceed the requested one; Free subtracts the same measure, so the total
  // balances.
  const size_t inUse = g_inUse += malloc_usable_size(memory);
  size_t peak = g_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop ends once another thread has stored a higher
  // value.
  while (inUse > peak && !g_peak.compare_exchange_weak(peak, inUse)) {
  }
  return memory;
}

void* AllocateOrThrow(std::size_t size) {
  if (void* memory = Allocate(size)) return memory;
  throw std::bad_alloc();
}

void Free(void* memory) {
  if (memory == nullptr) return;
  g_inUse -= malloc_usable_size(memory);
  std::free(memory);
}

}  // namespace

void ResetHeapPeak() { g_peak = g_inUse.load(); }

size_t HeapPeak() { return g_peak.load(); }

size_t HeapInUse() { return g_inUse.load(); }

}  // namespace bench

void* operator new(std::size_t size) { return bench::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return bench::AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return bench::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return bench::Allocate(size);
}
void operator delete(void* memory) noexcept { bench::Free(memory); }
void operator delete[](void* memory) noexcept { bench::Free(memory); }
void operator delete(void* memory, std::size_t) noexcept { bench::Free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { bench::Free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { bench::Free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { bench::Free(memory); }

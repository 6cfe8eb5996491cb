/*
 * Reads the time through one atomic function pointer that SetClock swaps and never leaves null, so
 * Now can call it unchecked.
 */
#include "voradacomm/ratings_clock.h"

#include <atomic>
#include <ctime>

namespace lumpath {
namespace {

int64_t SystemNow() { return static_cast<int64_t>(std::time(nullptr)); }

std::atomic<ClockFunction> clock{&SystemNow};

}  // namespace

int64_t Now() { return clock.load(std::memory_order_acquire)(); }

void SetClock(ClockFunction function) {
  clock.store(function != nullptr ? function : &SystemNow, std::memory_order_release);
}

}  // namespace lumpath

// The process's peak resident memory, for tests that show a hostile input stays within
// a bound. Linux keeps one peak per process: reset it right before the work measured,
// from a test that runs no other threads.
#pragma once

#include <cstdint>

namespace vntest {

// False in a sanitizer build, whose shadow memory is no part of the work measured.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kPeakMemoryIsMeaningful = false;
#else
inline constexpr bool kPeakMemoryIsMeaningful = true;
#endif

// Starts the peak afresh at the current resident memory; false when the kernel refuses.
bool ResetPeakMemory();

// The peak resident memory since the last reset, in bytes; 0 when it cannot be read.
uint64_t PeakMemoryBytes();

}  // namespace vntest

// The process's peak resident memory, for tests that show a hostile input stays within
// a bound. Linux keeps one peak per process: reset it right before the work measured,
// from a test that runs no other threads.
#pragma once

#include <cstdint>

namespace vntest {

// Starts the peak afresh at the current resident memory; false when the kernel refuses.
bool ResetPeakMemory();

// The peak resident memory since the last reset, in bytes; 0 when it cannot be read.
uint64_t PeakMemoryBytes();

}  // namespace vntest

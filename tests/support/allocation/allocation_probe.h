// The test binary's operator new, for two kinds of test. An AllocationProbe measures the
// largest single allocation while it is active, so tests can show that malformed input
// never makes a reader size a buffer from an unchecked count. A ScopedAllocationFailure
// makes one allocation of a given size fail on its thread, so tests can drive the paths that
// handle std::bad_alloc. One of each at a time, from the test's main thread.
#pragma once

#include <cstddef>

namespace vntest {

class AllocationProbe {
 public:
  AllocationProbe();
  ~AllocationProbe();
  AllocationProbe(const AllocationProbe&) = delete;
  AllocationProbe& operator=(const AllocationProbe&) = delete;

  // The largest allocation since the probe started, in bytes.
  size_t Largest() const;
};

class ScopedAllocationFailure {
 public:
  // The `occurrence`-th allocation of exactly `bytes` on this thread from now on throws
  // std::bad_alloc; the ones after it succeed.
  explicit ScopedAllocationFailure(size_t bytes, size_t occurrence = 1);
  // Ends the failure if it has not happened.
  ~ScopedAllocationFailure();
  ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
  ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;

  // True once the failing allocation happened.
  bool Failed() const;
};

}  // namespace vntest

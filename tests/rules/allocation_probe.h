// Measures the largest single allocation made through operator new while a probe is
// active, so tests can show that malformed input never makes a reader size a buffer from
// an unchecked count. The test binary's operator new feeds it; one probe at a time, from
// the test's main thread.
#pragma once

#include <cstddef>

namespace rules::testing {

class AllocationProbe {
 public:
  AllocationProbe();
  ~AllocationProbe();
  AllocationProbe(const AllocationProbe&) = delete;
  AllocationProbe& operator=(const AllocationProbe&) = delete;

  // The largest allocation since the probe started, in bytes.
  size_t Largest() const;
};

}  // namespace rules::testing

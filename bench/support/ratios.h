// The line a benchmark program prints for one row of its summary: a measured run's mean
// real time as a multiple of its anchor's, both of the same program run.
#pragma once

#include <cstdio>

#include "summary_reporter.h"

namespace bench {

inline void PrintRatio(const SummaryReporter& reporter, const char* what, const char* measured,
                       const char* anchor) {
  const double anchorTime = reporter.RealTime(anchor);
  std::printf("%-58s %8.2fx %s\n", what,
              anchorTime > 0 ? reporter.RealTime(measured) / anchorTime : 0.0, anchor);
}

}  // namespace bench

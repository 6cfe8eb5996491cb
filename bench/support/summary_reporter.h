// SummaryReporter is Google Benchmark's console report that also keeps each run's mean
// real time by name (and each aggregate's, as "BM_Load/repeats:7_median"), so that a
// program can print ratios of its runs against their anchors once every run has been
// reported. Used by the program's main thread.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred) {
        realTimes_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The mean real time of `name` in the run's time unit, or 0 when it did not run.
  double RealTime(const std::string& name) const {
    const auto found = realTimes_.find(name);
    return found == realTimes_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> realTimes_;
};

}  // namespace bench

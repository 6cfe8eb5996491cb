// A performance counter for tests: 1,000 ticks per second (one tick a millisecond), and
// each reading moves it on by a fixed step, so one empty start and stop of a stopwatch
// measures an overhead of that step. One test thread uses it.
#pragma once

#include <cstdint>

#include "rules/performance_counter.h"

namespace rules {

class FakeCounter : public PerformanceCounter {
 public:
  explicit FakeCounter(int64_t step) : step_(step) {}
  int64_t Read() override { return now_ += step_; }
  int64_t QueryFrequency() override { return 1000; }
  // Lets `ticks` pass.
  void Advance(int64_t ticks) { now_ += ticks; }

 private:
  int64_t now_ = 1000;
  const int64_t step_;
};

}  // namespace rules

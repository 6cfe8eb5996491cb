#include "rules/performance_counter.h"

#include <time.h>

namespace rules {
namespace {

class MonotonicClock final : public PerformanceCounter {
 public:
  int64_t Read() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * kNanosecondsPerSecond + now.tv_nsec;
  }

  int64_t QueryFrequency() override { return kNanosecondsPerSecond; }

 private:
  static constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
};

}  // namespace

PerformanceCounter& SystemPerformanceCounter() {
  static MonotonicClock clock;
  return clock;
}

}  // namespace rules

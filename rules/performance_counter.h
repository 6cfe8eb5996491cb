// A monotonic tick counter with its rate, and the calibration that every stopwatch over
// it shares. The system's counter is one per process; tests give stopwatches a counter of
// their own. Reading and calibrating may happen on any thread.

#ifndef RULES_PERFORMANCE_COUNTER_H_
#define RULES_PERFORMANCE_COUNTER_H_

#include <atomic>
#include <cstdint>

namespace rules {

class PerformanceCounter {
 public:
  virtual ~PerformanceCounter() = default;

  // The current reading in ticks.
  virtual int64_t Read() = 0;

  // Ticks per second as the source reports it (0 is taken as 1 by the stopwatch).
  virtual int64_t QueryFrequency() = 0;

 private:
  friend class CStopWatch;

  // Set by the first calibration of a stopwatch over this counter, then kept: the ticks
  // per second (0 until then) and minus the ticks of one empty start and stop.
  std::atomic<int64_t> frequency_{0};
  std::atomic<int64_t> overhead_{0};
};

// The system's monotonic clock in nanoseconds, shared by the whole process.
PerformanceCounter& SystemPerformanceCounter();

}  // namespace rules

#endif  // RULES_PERFORMANCE_COUNTER_H_

// A stopwatch over a performance counter that takes its own measuring overhead off every
// stop. One stopwatch belongs to one thread; the lock hooks around each change of its value
// let a subclass shared between threads add a lock.

#ifndef RULES_STOP_WATCH_H_
#define RULES_STOP_WATCH_H_

#include <cstdint>

#include "rules/performance_counter.h"

namespace rules {

class CStopWatch {
 public:
  explicit CStopWatch(PerformanceCounter& counter = SystemPerformanceCounter());
  virtual ~CStopWatch() = default;

  CStopWatch(const CStopWatch&) = delete;
  CStopWatch& operator=(const CStopWatch&) = delete;

  // Measures the counter's rate and overhead on its first use, then clears this stopwatch.
  void Calibrate();

  // Starts, or resumes with the time measured so far.
  void Start();

  // Stops a running stopwatch, the measuring overhead taken off.
  void Stop();

  // The time measured so far in milliseconds; a running stopwatch keeps running.
  double GetElapsedMs();

 protected:
  virtual void LockHook() {}
  virtual void UnlockHook() {}

 private:
  // The value a stop at this moment would leave: minus the ticks measured, less overhead.
  int64_t StoppedValue(int64_t running);

  PerformanceCounter& counter_;
  // Running: the reading at the last start less the ticks measured before it (> 0).
  // Stopped: minus the ticks measured so far (<= 0).
  int64_t value_ = 0;
};

}  // namespace rules

#endif  // RULES_STOP_WATCH_H_

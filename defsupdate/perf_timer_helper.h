// CPerfTimerHelper is a stopwatch started when it is made: the milliseconds since then.
// Used by one thread.
#pragma once

#include <chrono>

class CPerfTimerHelper {
 public:
  CPerfTimerHelper() : start_(std::chrono::steady_clock::now()) {}
  virtual ~CPerfTimerHelper() = default;

  // The milliseconds elapsed since the stopwatch was made.
  double ElapsedMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
        .count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

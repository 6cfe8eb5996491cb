#include "rules/stop_watch.h"

namespace rules {

CStopWatch::CStopWatch(PerformanceCounter& counter) : counter_(counter) {}

void CStopWatch::Calibrate() {
  if (counter_.frequency_.load(std::memory_order_relaxed) == 0) {
    const int64_t frequency = counter_.QueryFrequency();
    value_ = 0;
    counter_.overhead_.store(0, std::memory_order_relaxed);
    Start();
    Stop();
    counter_.overhead_.store(value_, std::memory_order_relaxed);
    counter_.frequency_.store(frequency == 0 ? 1 : frequency, std::memory_order_relaxed);
  }
  value_ = 0;
}

void CStopWatch::Start() {
  const int64_t reading = counter_.Read();
  LockHook();
  value_ = value_ < 0 ? value_ + reading : reading;
  UnlockHook();
}

void CStopWatch::Stop() {
  LockHook();
  if (value_ > 0) value_ = StoppedValue(value_);
  UnlockHook();
}

double CStopWatch::GetElapsedMs() {
  LockHook();
  int64_t value = value_;
  UnlockHook();
  if (value > 0) value = StoppedValue(value);
  const int64_t frequency = counter_.frequency_.load(std::memory_order_relaxed);
  return static_cast<double>(-value) * 1000.0 / static_cast<double>(frequency == 0 ? 1 : frequency);
}

int64_t CStopWatch::StoppedValue(int64_t running) {
  const int64_t stopped = running - counter_.Read();
  const int64_t overhead = counter_.overhead_.load(std::memory_order_relaxed);
  return stopped < overhead ? stopped - overhead : 0;
}

}  // namespace rules

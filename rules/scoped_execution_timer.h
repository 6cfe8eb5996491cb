// A timing scope: measures the time from its construction to the end of its scope and
// traces "Time to execute <name> <ms>ms" at information level. A scope lives on the stack
// of the thread whose step it measures.

#ifndef RULES_SCOPED_EXECUTION_TIMER_H_
#define RULES_SCOPED_EXECUTION_TIMER_H_

#include <string>

#include "rules/stop_watch.h"

namespace rules {

// The trace text of a step: "Time to execute ", the name and a blank when there is a name,
// the milliseconds with six significant digits, and "ms".
std::u16string ExecutionTimeText(const char16_t* name, double milliseconds);

class CScopedExecutionTimer {
 public:
  // Starts measuring the step called `name` (may be null).
  explicit CScopedExecutionTimer(const char16_t* name,
                                 PerformanceCounter& counter = SystemPerformanceCounter());

  // Stops measuring and traces the time taken.
  ~CScopedExecutionTimer();

  CScopedExecutionTimer(const CScopedExecutionTimer&) = delete;
  CScopedExecutionTimer& operator=(const CScopedExecutionTimer&) = delete;

 private:
  const char16_t* name_;
  CStopWatch stopWatch_;
};

}  // namespace rules

#endif  // RULES_SCOPED_EXECUTION_TIMER_H_

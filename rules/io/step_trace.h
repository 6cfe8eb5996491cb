// Step numbering for the writers and readers of the rules encoding: each operation runs
// its steps in order, stops at the first that fails, and traces its own name with the
// number of that step. A StepTrace lives on the stack of one operation.

#ifndef RULES_IO_STEP_TRACE_H_
#define RULES_IO_STEP_TRACE_H_

#include <cstdint>

namespace rules {

// Writes the error trace of `operation` failing at `step`, unless the thread's failed
// steps are silenced.
void TraceFailedStep(const char* operation, uint32_t step);

// Silences the failed-step traces of the calling thread while it lives: for a trial pass
// whose failures the real pass that follows reports. Lives on the stack of that thread.
class ScopedQuietSteps {
 public:
  ScopedQuietSteps();
  ~ScopedQuietSteps();
  ScopedQuietSteps(const ScopedQuietSteps&) = delete;
  ScopedQuietSteps& operator=(const ScopedQuietSteps&) = delete;

 private:
  bool wasQuiet_;
};

class StepTrace {
 public:
  // `operation` names the writer or reader, as "Resources::Write".
  explicit StepTrace(const char* operation) : operation_(operation) {}

  // Counts one step and passes its result on; a failure is traced with the step's number.
  // Chain the steps with && so that none runs after a failure.
  bool operator()(bool succeeded) {
    ++step_;
    if (!succeeded) TraceFailedStep(operation_, step_);
    return succeeded;
  }

 private:
  const char* operation_;
  uint32_t step_ = 0;
};

}  // namespace rules

#endif  // RULES_IO_STEP_TRACE_H_

#include "rules/io/step_trace.h"

#include "frame/trace.h"

VN_TRACE_UNIT(0x5c2e9a41, 0x7b03, 0x4d6f, 0x9a, 0x15, 0x3e, 0x80, 0xc7, 0x2b, 0x64, 0xd9);

namespace rules {
namespace {

thread_local bool t_quietSteps = false;

}  // namespace

void TraceFailedStep(const char* operation, uint32_t step) {
  if (!t_quietSteps) VN_TRACE_ERROR(10, operation, step);
}

ScopedQuietSteps::ScopedQuietSteps() : wasQuiet_(t_quietSteps) { t_quietSteps = true; }

ScopedQuietSteps::~ScopedQuietSteps() { t_quietSteps = wasQuiet_; }

}  // namespace rules

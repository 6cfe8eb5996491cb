#include "rules/scoped_execution_timer.h"

#include <locale>
#include <sstream>

#include "frame/trace.h"

VN_TRACE_UNIT(0x5c3e91a7, 0x2f4b, 0x4d86, 0x9a, 0x17, 0xe2, 0x60, 0x4b, 0xd8, 0x3c, 0x55);

namespace rules {

std::u16string ExecutionTimeText(const char16_t* name, double milliseconds) {
  std::ostringstream number;
  number.imbue(std::locale::classic());
  number << milliseconds;
  const std::string digits = number.str();

  std::u16string text = u"Time to execute ";
  if (name != nullptr) {
    text += name;
    text += u' ';
  }
  text.append(digits.begin(), digits.end());
  text += u"ms";
  return text;
}

CScopedExecutionTimer::CScopedExecutionTimer(const char16_t* name, PerformanceCounter& counter)
    : name_(name), stopWatch_(counter) {
  stopWatch_.Calibrate();
  stopWatch_.Start();
}

CScopedExecutionTimer::~CScopedExecutionTimer() {
  stopWatch_.Stop();
  VN_TRACE_INFO(10, ExecutionTimeText(name_, stopWatch_.GetElapsedMs()));
}

}  // namespace rules

#include "rules/io/rule_numbers.h"

#include <limits>

#include "rules/text_helpers.h"
#include "winplat/text.h"

namespace rules {

int32_t DecimalInteger(std::string_view value) { return _wtoi(AnsiToWide(value).c_str()); }

float DecimalReal(std::string_view value) {
  const double real = _wtof(AnsiToWide(value).c_str());
  // Beyond the float range the conversion is undefined; such a value becomes infinite.
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (real > kLargest) return std::numeric_limits<float>::infinity();
  if (real < -kLargest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(real);
}

}  // namespace rules

// Decimal numbers in rule values, read as the C runtime's atoi and atof read them: the
// leading number after white space and a sign, 0 when there is none, '.' as the decimal
// point whatever the C locale. Any thread may call them.

#ifndef RULES_IO_RULE_NUMBERS_H_
#define RULES_IO_RULE_NUMBERS_H_

#include <cstdint>
#include <string_view>

namespace rules {

// The leading integer of `value`, clamped to the 32-bit range.
int32_t DecimalInteger(std::string_view value);

// The leading real of `value` as a 32-bit float.
float DecimalReal(std::string_view value);

}  // namespace rules

#endif  // RULES_IO_RULE_NUMBERS_H_

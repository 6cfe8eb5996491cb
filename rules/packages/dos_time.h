// DOS dates and times, as cabinets store them: local time in two 16-bit words (years from
// 1980, month, day; hours, minutes, seconds in steps of two). Conversions go through the
// process's time zone. Pure functions; any thread may call them.

#ifndef RULES_PACKAGES_DOS_TIME_H_
#define RULES_PACKAGES_DOS_TIME_H_

#include <cstdint>
#include <ctime>
#include <optional>

namespace rules {

struct DosDateTime {
  uint16_t date = 0;
  uint16_t time = 0;
};

// The local DOS date and time of `moment`; nothing for a moment before 1980 or after 2107.
std::optional<DosDateTime> DosFromTime(time_t moment);

// The moment that a local DOS date and time name; nothing for fields out of range.
std::optional<time_t> TimeFromDos(DosDateTime dos);

}  // namespace rules

#endif  // RULES_PACKAGES_DOS_TIME_H_

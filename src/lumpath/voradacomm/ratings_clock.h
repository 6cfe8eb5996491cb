// The ratings client's clock: seconds since 1970-01-01 UTC from the system clock, or from
// a clock a test installs. Any thread may call.
#pragma once

#include <cstdint>

namespace lumpath {

using ClockFunction = int64_t (*)();

// The current time in seconds since 1970-01-01 UTC.
int64_t Now();

// Makes Now answer from `clock`; null restores the system clock.
void SetClock(ClockFunction clock);

}  // namespace lumpath

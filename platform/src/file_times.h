// Conversions between file times (100-nanosecond steps since 1601-01-01 UTC) and the
// POSIX time of the file calls. Pure functions; any thread may call them.
#pragma once

#include <ctime>

#include "winplat/types.h"

namespace winplat::internal {

FILETIME ToFileTime(const timespec& time);

// False for a file time before 1970 or beyond what time_t holds.
bool ToTimespec(const FILETIME& fileTime, timespec* time);

}  // namespace winplat::internal

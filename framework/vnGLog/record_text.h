// The one-line text form in which the stand-in generic log keeps a record: a value array
// as "[" its elements joined by ", " "]", an empty element as "-", a bool as true or
// false, a DWORD in decimal, a string in double quotes (backslash escapes for '"', '\'
// and control characters, \uXXXX for the rest of them), an array object nested in the
// same form and any other object as "<object>". Arrays nested deeper than kMaxDepth, or
// strings longer than kMaxStringChars, are written as "<...>". A pure function over the
// record; any thread may call it while no other thread changes the record.
#pragma once

#include <cstdint>
#include <string>

#include "vnLib/Values.h"

namespace vnglog {

inline constexpr int kMaxDepth = 8;
inline constexpr uint32_t kMaxStringChars = 1 << 16;

// The text form of `record` (UTF-8).
std::string RecordText(IValueArray* record);

}  // namespace vnglog

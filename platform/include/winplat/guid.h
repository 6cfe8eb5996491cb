// Text forms of GUIDs: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case hex
// digits, as the system writes them. Pure functions; any thread may call.
#pragma once

#include <string>
#include <string_view>

#include "winplat/api.h"
#include "winplat/types.h"

// Writes the braced form of guid into buffer of size characters; returns 39 (characters
// written, terminator included), or 0 when size is below 39.
WINPLAT_API int StringFromGUID2(REFGUID guid, WCHAR* buffer, int size);

// True when all 16 bytes are equal.
WINPLAT_API bool IsEqualGUID(REFGUID a, REFGUID b);

namespace winplat {

// The braced upper-case form of guid.
WINPLAT_API std::u16string GuidToString(REFGUID guid);

// Parses "{8-4-4-4-12}" (hex digits of either case; braces required); false on any
// other text, leaving *guid unchanged.
WINPLAT_API bool ParseGuid(std::u16string_view text, GUID* guid);

}  // namespace winplat

inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

// Settings key paths: '\'-separated, matched without regard to case. A path is kept in
// its normal form, without leading, trailing or doubled separators; its folded form is
// what the store compares. Pure functions; any thread may call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vnset {

// The normal form of `key` ("" for the top of the store).
std::u16string NormalizeKey(std::u16string_view key);
// The form of a normal key, value name or user name that the store compares.
std::u16string Fold(std::u16string_view text);
// The non-empty elements of `key`, in order.
std::vector<std::u16string> KeyElements(std::u16string_view key);

}  // namespace vnset

// Text helpers of the rule readers and the location index: the "ANSI" conversion of rule
// text (Windows-1252 through one fixed table, an unmappable character becoming '?'),
// entity decoding, lower-casing of A-Z alone, splitting and suffix tests. None depends on
// the C locale. Pure functions; any thread may call them.

#ifndef RULES_TEXT_HELPERS_H_
#define RULES_TEXT_HELPERS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rules {

// Rule text as Windows-1252 bytes.
std::string WideToAnsi(std::u16string_view text);

// Windows-1252 bytes as UTF-16.
std::u16string AnsiToWide(std::string_view text);

// A rule value as UTF-16 with "&amp;" and the numeric forms "&#dddd;" and "&#ddddd;" (low
// 16 bits) decoded; every other byte is widened as Windows-1252.
std::u16string DecodeText(std::string_view value);

// A copy with A-Z mapped to a-z and every other unit unchanged.
std::u16string ToLowerCopy(std::u16string_view text);
std::string ToLowerCopy(std::string_view text);

// Appends the non-empty pieces of `text` between separators to `list`; returns its size.
size_t SplitAt(std::u16string_view text, std::vector<std::u16string>& list, char16_t separator);

// The same over narrow text, at '.'.
size_t SplitAtDots(std::string_view text, std::vector<std::string>& list);

// True when `text` ends with `suffix`.
bool EndsWith(std::u16string_view text, std::u16string_view suffix);

}  // namespace rules

#endif  // RULES_TEXT_HELPERS_H_

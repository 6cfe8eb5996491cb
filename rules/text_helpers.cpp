#include "rules/text_helpers.h"

#include <cstdint>
#include <optional>

#include "winplat/text.h"

namespace rules {
namespace {

constexpr std::string_view kAmpersandEntity = "&amp;";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The code unit of "&#" + `digits` decimal digits + ";" at `at`, if one stands there.
std::optional<char16_t> NumericEntityAt(std::string_view value, size_t at, size_t digits) {
  const size_t length = digits + 3;
  if (value.size() - at < length || value[at + 1] != '#' || value[at + length - 1] != ';') {
    return std::nullopt;
  }
  uint32_t number = 0;
  for (size_t i = at + 2; i < at + 2 + digits; ++i) {
    if (!IsDigit(value[i])) return std::nullopt;
    number = number * 10 + static_cast<uint32_t>(value[i] - '0');
  }
  return static_cast<char16_t>(number & 0xFFFF);
}

template <class Char>
Char LowerAscii(Char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <class String, class View>
size_t AppendPieces(View text, std::vector<String>& list, typename View::value_type separator) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == View::npos) end = text.size();
    if (end > start) list.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return list.size();
}

}  // namespace

std::string WideToAnsi(std::u16string_view text) {
  return winplat::WideToCodePage(text, CP_WINDOWS_1252);
}

std::u16string AnsiToWide(std::string_view text) {
  return winplat::CodePageToWide(text, CP_WINDOWS_1252);
}

std::u16string DecodeText(std::string_view value) {
  std::u16string decoded;
  size_t plainStart = 0;
  const auto flushPlain = [&](size_t end) {
    decoded += AnsiToWide(value.substr(plainStart, end - plainStart));
  };
  for (size_t at = 0; at < value.size();) {
    if (value[at] != '&') {
      ++at;
      continue;
    }
    size_t length = 0;
    std::optional<char16_t> unit;
    if (value.substr(at, kAmpersandEntity.size()) == kAmpersandEntity) {
      unit = u'&';
      length = kAmpersandEntity.size();
    } else if ((unit = NumericEntityAt(value, at, 4))) {
      length = 7;
    } else if ((unit = NumericEntityAt(value, at, 5))) {
      length = 8;
    } else {
      ++at;
      continue;
    }
    flushPlain(at);
    decoded += *unit;
    at += length;
    plainStart = at;
  }
  flushPlain(value.size());
  return decoded;
}

std::u16string ToLowerCopy(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) c = LowerAscii(c);
  return lower;
}

std::string ToLowerCopy(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

size_t SplitAt(std::u16string_view text, std::vector<std::u16string>& list, char16_t separator) {
  return AppendPieces(text, list, separator);
}

size_t SplitAtDots(std::string_view text, std::vector<std::string>& list) {
  return AppendPieces(text, list, '.');
}

bool EndsWith(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace rules

// Locale-independent case mapping and case-insensitive comparison of wide text.
#include <algorithm>
#include <cerrno>

#include "case_tables.h"
#include "winplat/text.h"

namespace winplat {
namespace {

template <size_t N>
WCHAR MapCase(const internal::CaseRun (&runs)[N], WCHAR c) {
  if (c < 0x80) return c;  // ASCII is handled by the callers
  const auto* run = std::lower_bound(
      std::begin(runs), std::end(runs), c,
      [](const internal::CaseRun& candidate, WCHAR value) { return candidate.last < value; });
  if (run == std::end(runs) || c < run->first || (c - run->first) % run->stride != 0) return c;
  return static_cast<WCHAR>(c + run->delta);
}

// The case-folded form compared by the case-insensitive operations.
WCHAR Fold(WCHAR c) { return ToLower(ToUpper(c)); }

}  // namespace

WCHAR ToUpper(WCHAR c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 0x20) : c;
  return MapCase(internal::kUpperCaseRuns, c);
}

WCHAR ToLower(WCHAR c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 0x20) : c;
  return MapCase(internal::kLowerCaseRuns, c);
}

std::u16string ToUpper(std::u16string_view text) {
  std::u16string out(text);
  for (WCHAR& c : out) c = ToUpper(c);
  return out;
}

std::u16string ToLower(std::u16string_view text) {
  std::u16string out(text);
  for (WCHAR& c : out) c = ToLower(c);
  return out;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const WCHAR left = Fold(a[i]);
    const WCHAR right = Fold(b[i]);
    if (left != right) return left < right ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace winplat

namespace {

int MapInPlace(WCHAR* text, size_t size, WCHAR (*map)(WCHAR)) {
  if (!text) return EINVAL;
  const WCHAR* end = std::find(text, text + size, u'\0');
  if (end == text + size) {
    if (size > 0) text[0] = u'\0';
    return EINVAL;
  }
  std::transform(text, text + (end - text), text, map);
  return 0;
}

}  // namespace

int _wcsicmp(const WCHAR* a, const WCHAR* b) {
  return winplat::CompareNoCase(a ? a : u"", b ? b : u"");
}

int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) {
  std::u16string_view left = a ? a : u"";
  std::u16string_view right = b ? b : u"";
  return winplat::CompareNoCase(left.substr(0, std::min(count, left.size())),
                                right.substr(0, std::min(count, right.size())));
}

int _wcsupr_s(WCHAR* text, size_t size) {
  return MapInPlace(text, size, static_cast<WCHAR (*)(WCHAR)>(winplat::ToUpper));
}

int _wcslwr_s(WCHAR* text, size_t size) {
  return MapInPlace(text, size, static_cast<WCHAR (*)(WCHAR)>(winplat::ToLower));
}

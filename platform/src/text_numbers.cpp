// Number parsing with the Windows C runtime's 32-bit rules, independent of the C locale.
#include <locale.h>
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "winplat/text.h"

namespace {

bool IsSpace(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int DigitValue(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return 99;
}

struct ParsedInteger {
  uint64_t magnitude = 0;  // saturates just above 32 bits
  bool negative = false;
  bool overflow = false;
  const WCHAR* end = nullptr;  // after the last digit, or the start when there is none
};

ParsedInteger ParseInteger(const WCHAR* text, int base) {
  ParsedInteger parsed;
  parsed.end = text;
  if (!text || base < 0 || base == 1 || base > 36) return parsed;
  const WCHAR* p = text;
  while (IsSpace(*p)) ++p;
  if (*p == u'+' || *p == u'-') parsed.negative = *p++ == u'-';
  const bool hexPrefix = p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16;
  if ((base == 0 || base == 16) && hexPrefix) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = *p == u'0' ? 8 : 10;
  }
  const WCHAR* digits = p;
  for (int digit; (digit = DigitValue(*p)) < base; ++p) {
    parsed.magnitude = parsed.magnitude * base + digit;
    if (parsed.magnitude > UINT32_MAX) {
      parsed.overflow = true;
      parsed.magnitude = uint64_t{UINT32_MAX} + 1;
    }
  }
  if (p != digits) parsed.end = p;
  return parsed;
}

int32_t ToSigned32(const ParsedInteger& parsed) {
  const uint64_t limit = parsed.negative ? uint64_t{INT32_MAX} + 1 : INT32_MAX;
  if (parsed.overflow || parsed.magnitude > limit) return parsed.negative ? INT32_MIN : INT32_MAX;
  const int64_t value = static_cast<int64_t>(parsed.magnitude);
  return static_cast<int32_t>(parsed.negative ? -value : value);
}

locale_t ClassicLocale() {
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return classic;
}

}  // namespace

int _wtoi(const WCHAR* text) { return ToSigned32(ParseInteger(text, 10)); }

LONG _wtol(const WCHAR* text) { return ToSigned32(ParseInteger(text, 10)); }

DWORD wcstoul(const WCHAR* text, WCHAR** end, int base) {
  const ParsedInteger parsed = ParseInteger(text, base);
  if (end) *end = const_cast<WCHAR*>(parsed.end);
  if (parsed.overflow) return UINT32_MAX;
  const auto value = static_cast<uint32_t>(parsed.magnitude);
  return parsed.negative ? 0u - value : value;
}

LONG wcstol(const WCHAR* text, WCHAR** end, int base) {
  const ParsedInteger parsed = ParseInteger(text, base);
  if (end) *end = const_cast<WCHAR*>(parsed.end);
  return ToSigned32(parsed);
}

double _wtof(const WCHAR* text) {
  if (!text) return 0.0;
  // Only ASCII can belong to a number; the first other character ends it.
  std::string ascii;
  for (const WCHAR* p = text; *p && *p < 0x80; ++p) ascii.push_back(static_cast<char>(*p));
  return strtod_l(ascii.c_str(), nullptr, ClassicLocale());
}

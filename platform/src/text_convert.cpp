// Conversions between UTF-16, UTF-8 and Windows-1252.
#include <algorithm>
#include <cstring>
#include <utility>

#include "internal.h"
#include "winplat/lasterror.h"
#include "winplat/text.h"

namespace winplat {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80-0x9F; the rest of the code page equals Latin-1. The five
// bytes Windows leaves undefined map to the C1 controls of the same value.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

bool IsUtf8(UINT codePage) {
  return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_UTF8;
}

bool KnownCodePage(UINT codePage) { return IsUtf8(codePage) || codePage == CP_WINDOWS_1252; }

// Decodes one code point at text[*pos], advancing *pos; a maximal invalid subpart
// gives kReplacement and sets *invalid.
char32_t DecodeUtf8(std::string_view text, size_t* pos, bool* invalid) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(*pos);
  ++*pos;
  if (lead < 0x80) return lead;
  int length;
  char32_t value;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    *invalid = true;
    return kReplacement;
  }
  for (int i = 1; i < length; ++i) {
    if (*pos >= text.size() || byte(*pos) < low || byte(*pos) > high) {
      *invalid = true;
      return kReplacement;
    }
    value = (value << 6) | (byte(*pos) & 0x3F);
    ++*pos;
    low = 0x80;
    high = 0xBF;
  }
  return value;
}

void AppendUtf16(std::u16string& out, char32_t value) {
  if (value < 0x10000) {
    out.push_back(static_cast<char16_t>(value));
  } else {
    value -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
  }
}

// Decodes one code point at text[*pos]; an unpaired surrogate gives kReplacement and
// sets *invalid.
char32_t DecodeUtf16(std::u16string_view text, size_t* pos, bool* invalid) {
  const char16_t unit = text[(*pos)++];
  if (unit < 0xD800 || unit > 0xDFFF) return unit;
  if (unit <= 0xDBFF && *pos < text.size() && text[*pos] >= 0xDC00 && text[*pos] <= 0xDFFF) {
    const char16_t trail = text[(*pos)++];
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (trail - 0xDC00);
  }
  *invalid = true;
  return kReplacement;
}

void AppendUtf8(std::string& out, char32_t value) {
  if (value < 0x80) {
    out.push_back(static_cast<char>(value));
  } else if (value < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (value >> 6)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else if (value < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (value >> 12)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (value >> 18)));
    out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  }
}

// The Windows-1252 byte of a code point, or -1 when the code page lacks it.
int Windows1252Byte(char32_t value) {
  if (value < 0x80 || (value >= 0xA0 && value <= 0xFF)) return static_cast<int>(value);
  const auto* found = std::find(std::begin(kWindows1252High), std::end(kWindows1252High), value);
  if (found == std::end(kWindows1252High)) return -1;
  return 0x80 + static_cast<int>(found - std::begin(kWindows1252High));
}

std::u16string ToWide(std::string_view text, UINT codePage, bool* invalid) {
  std::u16string out;
  out.reserve(text.size());
  if (codePage == CP_WINDOWS_1252) {
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      out.push_back(byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte);
    }
    return out;
  }
  for (size_t pos = 0; pos < text.size();) AppendUtf16(out, DecodeUtf8(text, &pos, invalid));
  return out;
}

std::string ToNarrow(std::u16string_view text, UINT codePage, char replacement, bool* usedDefault,
                     bool* invalid) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const char32_t value = DecodeUtf16(text, &pos, invalid);
    if (IsUtf8(codePage)) {
      AppendUtf8(out, value);
      continue;
    }
    const int byte = Windows1252Byte(value);
    if (byte < 0) {
      out.push_back(replacement);
      *usedDefault = true;
    } else {
      out.push_back(static_cast<char>(byte));
    }
  }
  return out;
}

// Applies the Win32 size protocol: dstLength 0 asks for the size; otherwise the
// result must fit.
template <typename Char>
int Deliver(const std::basic_string<Char>& converted, Char* dst, int dstLength) {
  const int size = static_cast<int>(converted.size());
  if (dstLength == 0) return size;
  if (size > dstLength) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(converted.begin(), converted.end(), dst);
  return size;
}

}  // namespace

std::string WideToUtf8(std::u16string_view text) {
  bool unused = false;
  return ToNarrow(text, CP_UTF8, '?', &unused, &unused);
}

std::u16string Utf8ToWide(std::string_view text) {
  bool invalid = false;
  return ToWide(text, CP_UTF8, &invalid);
}

std::string WideToCodePage(std::u16string_view text, UINT codePage, bool* usedDefault) {
  bool defaulted = false;
  bool invalid = false;
  std::string out = ToNarrow(text, codePage, '?', &defaulted, &invalid);
  if (usedDefault) *usedDefault = defaulted;
  return out;
}

std::u16string CodePageToWide(std::string_view text, UINT codePage) {
  bool invalid = false;
  return ToWide(text, codePage, &invalid);
}

bool StrictUtf8ToWide(std::string_view text, std::u16string* out) {
  bool invalid = false;
  std::u16string converted = ToWide(text, CP_UTF8, &invalid);
  if (invalid) return false;
  *out = std::move(converted);
  return true;
}

bool StrictWideToUtf8(std::u16string_view text, std::string* out) {
  bool unused = false;
  bool invalid = false;
  std::string converted = ToNarrow(text, CP_UTF8, '?', &unused, &invalid);
  if (invalid) return false;
  *out = std::move(converted);
  return true;
}

size_t Utf8SequenceLength(const char* text, size_t available) {
  if (available == 0) return 0;
  size_t end = 0;
  bool invalid = false;
  DecodeUtf8({text, available}, &end, &invalid);
  return invalid ? 0 : end;
}

}  // namespace winplat

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLength, WCHAR* dst,
                        int dstLength) {
  if (!src || srcLength == 0 || srcLength < -1 || dstLength < 0 || (dstLength > 0 && !dst) ||
      !winplat::KnownCodePage(codePage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t length = srcLength == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcLength);
  bool invalid = false;
  const std::u16string converted = winplat::ToWide({src, length}, codePage, &invalid);
  if (invalid && (flags & MB_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return winplat::Deliver(converted, dst, dstLength);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLength, char* dst,
                        int dstLength, const char* defaultChar, BOOL* usedDefault) {
  if (!src || srcLength == 0 || srcLength < -1 || dstLength < 0 || (dstLength > 0 && !dst) ||
      !winplat::KnownCodePage(codePage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t length =
      srcLength == -1 ? winplat::WideLength(src) + 1 : static_cast<size_t>(srcLength);
  bool defaulted = false;
  bool invalid = false;
  const std::string converted = winplat::ToNarrow(
      {src, length}, codePage, defaultChar ? *defaultChar : '?', &defaulted, &invalid);
  if (invalid && (flags & WC_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (usedDefault) *usedDefault = defaulted ? TRUE : FALSE;
  return winplat::Deliver(converted, dst, dstLength);
}

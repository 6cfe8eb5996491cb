// printf-style formatting of wide and narrow text with typed arguments, for the forms
// the module uses: %d %i %u %x %X %o %c %s %S %% with flags (- + space 0 #), width,
// precision and the length prefixes hh h l ll I64. In wide formats %s takes wide text and
// %S narrow text; in narrow formats the other way round; %ls and %hs are explicit. A
// conversion without a fitting argument writes nothing. Any thread may call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "winplat/api.h"
#include "winplat/types.h"

namespace winplat {

// One formatting argument: an integer, a character, or wide or narrow text.
struct FormatArg {
  enum class Kind { Signed, Unsigned, Wide, Narrow };
  Kind kind;
  int64_t integer;
  std::u16string_view wide;
  std::string_view narrow;
  bool nullText;

  template <typename T, typename = std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>>
  FormatArg(T value)  // NOLINT: implicit by design
      : kind(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned),
        integer(static_cast<int64_t>(value)),
        nullText(false) {}
  FormatArg(const WCHAR* text)  // NOLINT
      : kind(Kind::Wide), integer(0), wide(text ? text : u""), nullText(text == nullptr) {}
  FormatArg(WCHAR* text) : FormatArg(static_cast<const WCHAR*>(text)) {}  // NOLINT
  FormatArg(const std::u16string& text)                                   // NOLINT
      : kind(Kind::Wide), integer(0), wide(text), nullText(false) {}
  FormatArg(std::u16string_view text)  // NOLINT
      : kind(Kind::Wide), integer(0), wide(text), nullText(false) {}
  FormatArg(const char* text)  // NOLINT
      : kind(Kind::Narrow), integer(0), narrow(text ? text : ""), nullText(text == nullptr) {}
  FormatArg(char* text) : FormatArg(static_cast<const char*>(text)) {}  // NOLINT
  FormatArg(const std::string& text)                                    // NOLINT
      : kind(Kind::Narrow), integer(0), narrow(text), nullText(false) {}
  FormatArg(std::string_view text)  // NOLINT
      : kind(Kind::Narrow), integer(0), narrow(text), nullText(false) {}
};

// Formats wide text from a format and a list of arguments.
WINPLAT_API std::u16string FormatWideArgs(std::u16string_view format,
                                          const std::vector<FormatArg>& args);

// Formats narrow text from a format and a list of arguments.
WINPLAT_API std::string FormatNarrowArgs(std::string_view format,
                                         const std::vector<FormatArg>& args);

// Formats wide text: FormatW(u"%s\\%s", a, b).
template <typename... Args>
std::u16string FormatW(std::u16string_view format, const Args&... args) {
  return FormatWideArgs(format, {FormatArg(args)...});
}

// Formats narrow text: FormatA("%s:%lu", host, port).
template <typename... Args>
std::string FormatA(std::string_view format, const Args&... args) {
  return FormatNarrowArgs(format, {FormatArg(args)...});
}

// Copies text with its terminator into buffer of size characters; false (buffer
// emptied when size > 0) when it does not fit.
WINPLAT_API bool CopyToWideBuffer(std::u16string_view text, WCHAR* buffer, size_t size);

}  // namespace winplat

// Formats into buffer of size characters; returns the length written, or -1 with the
// buffer emptied when the text and its terminator do not fit.
template <typename... Args>
int swprintf_s(WCHAR* buffer, size_t size, const WCHAR* format, const Args&... args) {
  std::u16string text = winplat::FormatW(format ? format : u"", args...);
  return winplat::CopyToWideBuffer(text, buffer, size) ? static_cast<int>(text.size()) : -1;
}

// Path macros, joining of path parts and the size rule of copies into callers' buffers.
#include <algorithm>
#include <optional>
#include <string_view>

#include "framework/vnLib/configuration.h"
#include "framework/vnLib/operations.h"
#include "winplat/lasterror.h"
#include "winplat/text.h"

namespace vnLib::core::impl {
namespace {

constexpr std::u16string_view kMacros[] = {u"INSTALLDIR",        u"APPDATA",         u"QTADataDir",
                                           u"WEBPROTECTIONDEFS", u"INSTALLCACHEDIR", u"MUIDIR"};

// The folder of macro `name` (without its '%'), or nothing when it is unknown or has none.
std::optional<std::u16string> MacroFolder(std::u16string_view name) {
  const auto known = [name](std::u16string_view macro) {
    return winplat::EqualsNoCase(macro, name);
  };
  if (std::none_of(std::begin(kMacros), std::end(kMacros), known)) return std::nullopt;
  return ConfigFolder(name);
}

bool Expand(std::u16string_view text, std::u16string* expanded) {
  std::u16string result;
  size_t position = 0;
  while (position < text.size()) {
    const size_t open = text.find(u'%', position);
    const size_t close = open == std::u16string_view::npos ? open : text.find(u'%', open + 1);
    if (close == std::u16string_view::npos) break;
    result.append(text.substr(position, open - position));
    const std::optional<std::u16string> folder =
        MacroFolder(text.substr(open + 1, close - open - 1));
    if (!folder) return false;
    result.append(*folder);
    position = close + 1;
  }
  result.append(text.substr(position));
  *expanded = std::move(result);
  return true;
}

bool Append(std::u16string* path, std::u16string_view part) {
  const char16_t separator = path->find(u'/') != std::u16string::npos ? u'/' : u'\\';
  std::u16string tail(part);
  if (separator == u'/') std::replace(tail.begin(), tail.end(), u'\\', u'/');
  const size_t start = tail.find_first_not_of(separator);
  if (start == std::u16string::npos) return true;
  if (!path->empty() && path->back() != separator) path->push_back(separator);
  path->append(tail, start, std::u16string::npos);
  return true;
}

}  // namespace

BOOL ExpandPathMacros(const char16_t* text, std::u16string* expanded) noexcept {
  if (text == nullptr || expanded == nullptr) return FALSE;
  const bool done = NoThrow(false, [&] { return Expand(text, expanded); });
  if (!done) SetLastError(ERROR_NOT_FOUND);
  return done ? TRUE : FALSE;
}

BOOL AppendPathPart(std::u16string* path, const char16_t* part) noexcept {
  if (path == nullptr || part == nullptr) return FALSE;
  return NoThrow(false, [&] { return Append(path, part); }) ? TRUE : FALSE;
}

BOOL CopyToBuffer(const char16_t* text, char16_t* buffer, DWORD* bytes) noexcept {
  if (text == nullptr || bytes == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const size_t characters = winplat::WideLength(text) + 1;
  const DWORD needed = static_cast<DWORD>(characters * sizeof(char16_t));
  if (buffer == nullptr || *bytes < needed) {
    *bytes = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::copy(text, text + characters, buffer);
  *bytes = needed;
  return TRUE;
}

}  // namespace vnLib::core::impl

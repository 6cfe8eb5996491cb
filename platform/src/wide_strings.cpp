// The Windows C runtime's helpers for zero-terminated wide strings.
#include <algorithm>
#include <cerrno>
#include <string>

#include "winplat/format.h"
#include "winplat/text.h"

size_t winplat::WideLength(const WCHAR* text) {
  return text ? std::char_traits<WCHAR>::length(text) : 0;
}

bool winplat::CopyToWideBuffer(std::u16string_view text, WCHAR* buffer, size_t size) {
  if (!buffer || size == 0) return false;
  if (text.size() >= size) {
    buffer[0] = u'\0';
    return false;
  }
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = u'\0';
  return true;
}

size_t wcslen(const WCHAR* text) { return winplat::WideLength(text); }

int wcscmp(const WCHAR* a, const WCHAR* b) {
  return std::u16string_view(a ? a : u"").compare(b ? b : u"");
}

int wcscpy_s(WCHAR* dst, size_t size, const WCHAR* src) {
  if (!dst || size == 0) return EINVAL;
  if (!src) {
    dst[0] = u'\0';
    return EINVAL;
  }
  return winplat::CopyToWideBuffer(src, dst, size) ? 0 : ERANGE;
}

int wcscat_s(WCHAR* dst, size_t size, const WCHAR* src) {
  if (!dst || size == 0) return EINVAL;
  const WCHAR* end = std::find(dst, dst + size, u'\0');
  if (!src || end == dst + size) {
    dst[0] = u'\0';
    return EINVAL;
  }
  const size_t used = static_cast<size_t>(end - dst);
  if (!winplat::CopyToWideBuffer(src, dst + used, size - used)) {
    dst[0] = u'\0';
    return ERANGE;
  }
  return 0;
}

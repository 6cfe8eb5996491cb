// Wide-string helpers of the framework that report failure instead of throwing: copies
// and printf-style formatting (the forms of winplat/format.h), and the text of a string
// object. Any thread may call.
#pragma once

#include <new>
#include <string>

#include "vnLib/Values.h"
#include "winplat/format.h"

namespace vnLib {

// Copies `text` (null: empty) into `copy`; false when memory ran out.
inline bool CopyString(std::u16string& copy, const char16_t* text) noexcept {
  try {
    copy.assign(text != nullptr ? text : u"");
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Formats `format` with `args` into `text`; false when memory ran out.
template <class... Args>
bool FormatString(std::u16string& text, const char16_t* format, const Args&... args) noexcept {
  try {
    text = winplat::FormatW(format != nullptr ? format : u"", args...);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Copies the text of `object` into `copy`; a null object copies as empty. False when
// memory ran out.
inline bool CopyStringObject(IStringObject* object, std::u16string& copy) noexcept {
  return CopyString(copy, object != nullptr ? object->GetString() : nullptr);
}

}  // namespace vnLib

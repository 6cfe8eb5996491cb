/*
 * Maps the boolean result of the platform's strict converters to status codes.
 */
#include "filetrust/text_conversion.h"

#include "winplat/text.h"

namespace gfs {

uint32_t convertUtf16ToUtf8(const std::u16string& text, std::string& out) {
  return winplat::StrictWideToUtf8(text, &out) ? kUtfOk : kUtfInvalidSequence;
}

uint32_t convertUtf8ToUtf16(const char* data, size_t length, std::u16string& out) {
  // Null data with length 0 passes as empty text.
  if (data == nullptr && length != 0) return kUtfMissingArgument;
  return winplat::StrictUtf8ToWide({data, length}, &out) ? kUtfOk : kUtfInvalidSequence;
}

}  // namespace gfs

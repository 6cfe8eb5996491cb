// Strict UTF-16/UTF-8 conversion of the file-trust component for names, file names and
// guard-file text: the platform's strict conversion, reported with the component's status
// codes instead of exceptions. Pure functions; any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gfs {

// Conversion statuses.
constexpr uint32_t kUtfOk = 0;
constexpr uint32_t kUtfMissingArgument = 0x81000002;
constexpr uint32_t kUtfInvalidSequence = 0x81000003;

// UTF-16 to UTF-8; surrogate pairs become one 4-byte sequence, a lone surrogate is invalid.
uint32_t convertUtf16ToUtf8(const std::u16string& text, std::string& out);
// UTF-8 to UTF-16; overlong forms, surrogates, values above U+10FFFF and cut-short
// sequences are invalid.
uint32_t convertUtf8ToUtf16(const char* data, size_t length, std::u16string& out);

}  // namespace gfs

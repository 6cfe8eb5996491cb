// Text conversions of the file-trust component: strict UTF-16/UTF-8 conversion for names,
// file names and guard-file text, and the wide number texts of its messages. Conversions
// report a status instead of throwing; pure functions, callable from any thread.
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
// UTF-8 to UTF-16; overlong forms, surrogates and values above U+10FFFF are invalid.
uint32_t convertUtf8ToUtf16(const char* data, size_t length, std::u16string& out);
// Length of the well-formed UTF-8 sequence at data within available bytes, or 0.
size_t utf8SequenceLength(const char* data, size_t available);

// Decimal digits of value, with a leading '-' when negative.
std::u16string decimalText(int64_t value);
// Lowercase hexadecimal digits of value without leading zeros ("0" for 0).
std::u16string lowerHexText(uint32_t value);

}  // namespace gfs

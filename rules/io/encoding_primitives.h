// The primitives of the rules encoding over a MemoryFile: version bytes, flags, one-byte
// codes, little-endian integers and floats, and UTF-16LE strings with a 16-bit byte count.
// Writers refuse values the format cannot state; readers refuse data that runs past the
// stream's end. One thread at a time per MemoryFile.

#ifndef RULES_IO_ENCODING_PRIMITIVES_H_
#define RULES_IO_ENCODING_PRIMITIVES_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "rules/io/memory_file.h"

namespace rules {

// The most items a 16-bit count states, and the longest wide string (in code units).
inline constexpr size_t kMaxEncodedCount = 0xFFFF;
inline constexpr size_t kMaxEncodedStringUnits = 0x7FFF;

// One byte: a version or a raw value.
bool WriteByte(MemoryFile& file, uint8_t value);
// One byte, 1 for true.
bool WriteFlag(MemoryFile& file, bool value);
// The low 8 bits of a signed 32-bit code.
bool WriteCode(MemoryFile& file, int32_t value);
// Two or four bytes, little-endian; a float as its IEEE 754 single-precision bits.
bool WriteU16(MemoryFile& file, uint16_t value);
bool WriteU32(MemoryFile& file, uint32_t value);
bool WriteInt32(MemoryFile& file, int32_t value);
bool WriteFloat(MemoryFile& file, float value);
// A 16-bit count; false for more than kMaxEncodedCount items.
bool WriteCount(MemoryFile& file, size_t count);
// The byte count, then the UTF-16LE units; false for more than kMaxEncodedStringUnits.
bool WriteWideString(MemoryFile& file, const std::u16string& text);
// A 16-bit byte length, then the bytes; false for more than kMaxEncodedCount bytes.
bool WriteNarrowString(MemoryFile& file, const std::string& text);

// The readers mirror the writers; each fails when the stream ends before its value.
bool ReadByte(MemoryFile& file, uint8_t& value);
// True for any byte but 0.
bool ReadFlag(MemoryFile& file, bool& value);
// A code byte, 0 to 255.
bool ReadCode(MemoryFile& file, int32_t& value);
// Little-endian integers and floats.
bool ReadU16(MemoryFile& file, uint16_t& value);
bool ReadU32(MemoryFile& file, uint32_t& value);
bool ReadInt32(MemoryFile& file, int32_t& value);
bool ReadFloat(MemoryFile& file, float& value);
// A version byte that must equal `expected`.
bool ReadVersion(MemoryFile& file, uint8_t expected);
// Replaces `text`; false for an odd byte count or one past the stream's end.
bool ReadWideString(MemoryFile& file, std::u16string& text);
// Replaces `text`; false for a length past the stream's end.
bool ReadNarrowString(MemoryFile& file, std::string& text);

}  // namespace rules

#endif  // RULES_IO_ENCODING_PRIMITIVES_H_

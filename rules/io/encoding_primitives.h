// The primitives of the rules encoding over a MemoryFile: version bytes, flags, one-byte
// codes, little-endian integers and floats, and UTF-16LE strings with a 16-bit byte count.
// Writers refuse values the format cannot state; readers refuse data that runs past the
// stream's end. One thread at a time per MemoryFile.

#ifndef RULES_IO_ENCODING_PRIMITIVES_H_
#define RULES_IO_ENCODING_PRIMITIVES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Little-endian values at `bytes`, for readers that take a whole array's bytes at once.
inline uint16_t LoadU16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}
inline uint32_t LoadU32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

// The readers mirror the writers; each fails when the stream ends before its value. They
// are inline: a load reads millions of them.
inline bool ReadByte(MemoryFile& file, uint8_t& value) {
  const uint8_t* bytes = file.Take(1);
  if (bytes == nullptr) return false;
  value = bytes[0];
  return true;
}
// True for any byte but 0.
inline bool ReadFlag(MemoryFile& file, bool& value) {
  uint8_t byte = 0;
  if (!ReadByte(file, byte)) return false;
  value = byte != 0;
  return true;
}
// A code byte, 0 to 255.
inline bool ReadCode(MemoryFile& file, int32_t& value) {
  uint8_t byte = 0;
  if (!ReadByte(file, byte)) return false;
  value = byte;
  return true;
}
// Little-endian integers and floats.
inline bool ReadU16(MemoryFile& file, uint16_t& value) {
  const uint8_t* bytes = file.Take(2);
  if (bytes == nullptr) return false;
  value = LoadU16(bytes);
  return true;
}
inline bool ReadU32(MemoryFile& file, uint32_t& value) {
  const uint8_t* bytes = file.Take(4);
  if (bytes == nullptr) return false;
  value = LoadU32(bytes);
  return true;
}
inline bool ReadInt32(MemoryFile& file, int32_t& value) {
  uint32_t bits = 0;
  if (!ReadU32(file, bits)) return false;
  value = static_cast<int32_t>(bits);
  return true;
}
inline bool ReadFloat(MemoryFile& file, float& value) {
  static_assert(sizeof(float) == sizeof(uint32_t), "IEEE 754 single precision expected");
  uint32_t bits = 0;
  if (!ReadU32(file, bits)) return false;
  std::memcpy(&value, &bits, sizeof(value));
  return true;
}
// A version byte that must equal `expected`.
inline bool ReadVersion(MemoryFile& file, uint8_t expected) {
  uint8_t version = 0;
  return ReadByte(file, version) && version == expected;
}
// Replaces `text`; false for an odd byte count or one past the stream's end.
bool ReadWideString(MemoryFile& file, std::u16string& text);
// Replaces `text`; false for a length past the stream's end.
bool ReadNarrowString(MemoryFile& file, std::string& text);

}  // namespace rules

#endif  // RULES_IO_ENCODING_PRIMITIVES_H_

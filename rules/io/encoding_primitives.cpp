#include "rules/io/encoding_primitives.h"

#include <cstring>

namespace rules {
namespace {

template <class Unsigned>
bool WriteLittleEndian(MemoryFile& file, Unsigned value) {
  uint8_t bytes[sizeof(Unsigned)];
  for (size_t i = 0; i < sizeof(Unsigned); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return file.WriteBytes(bytes, sizeof(bytes));
}

// The heap bytes a string of `units` code units of `Char` takes beyond its own object.
template <class Char>
uint64_t HeapBytes(size_t units) {
  constexpr size_t kInlineUnits = 15 / sizeof(Char);
  return units > kInlineUnits ? (units + 1) * sizeof(Char) : 0;
}

}  // namespace

bool WriteByte(MemoryFile& file, uint8_t value) { return file.WriteBytes(&value, 1); }

bool WriteFlag(MemoryFile& file, bool value) { return WriteByte(file, value ? 1 : 0); }

bool WriteCode(MemoryFile& file, int32_t value) {
  return WriteByte(file, static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFF));
}

bool WriteU16(MemoryFile& file, uint16_t value) { return WriteLittleEndian(file, value); }

bool WriteU32(MemoryFile& file, uint32_t value) { return WriteLittleEndian(file, value); }

bool WriteInt32(MemoryFile& file, int32_t value) {
  return WriteLittleEndian(file, static_cast<uint32_t>(value));
}

bool WriteFloat(MemoryFile& file, float value) {
  static_assert(sizeof(float) == sizeof(uint32_t), "IEEE 754 single precision expected");
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return WriteLittleEndian(file, bits);
}

bool WriteCount(MemoryFile& file, size_t count) {
  return count <= kMaxEncodedCount && WriteU16(file, static_cast<uint16_t>(count));
}

bool WriteWideString(MemoryFile& file, const std::u16string& text) {
  if (text.size() > kMaxEncodedStringUnits) return false;
  if (!WriteU16(file, static_cast<uint16_t>(text.size() * 2))) return false;
  std::string bytes(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return file.WriteBytes(bytes.data(), bytes.size());
}

bool WriteNarrowString(MemoryFile& file, const std::string& text) {
  return WriteCount(file, text.size()) && file.WriteBytes(text.data(), text.size());
}

bool ReadWideString(MemoryFile& file, std::u16string& text) {
  uint16_t byteCount = 0;
  if (!ReadU16(file, byteCount) || byteCount % 2 != 0 || byteCount > file.Remaining() ||
      !file.Charge(HeapBytes<char16_t>(byteCount / 2))) {
    return false;
  }
  const uint8_t* bytes = file.Take(byteCount);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The stream's UTF-16LE units are the host's own.
  text.resize(byteCount / 2);
  std::memcpy(text.data(), bytes, byteCount);
#else
  text.resize(byteCount / 2);
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(LoadU16(bytes + 2 * i));
#endif
  return true;
}

bool ReadNarrowString(MemoryFile& file, std::string& text) {
  uint16_t length = 0;
  if (!ReadU16(file, length) || length > file.Remaining() ||
      !file.Charge(HeapBytes<char>(length))) {
    return false;
  }
  const uint8_t* bytes = file.Take(length);
  text.assign(reinterpret_cast<const char*>(bytes), length);
  return true;
}

}  // namespace rules

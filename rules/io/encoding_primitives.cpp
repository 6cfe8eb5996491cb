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

template <class Unsigned>
bool ReadLittleEndian(MemoryFile& file, Unsigned& value) {
  uint8_t bytes[sizeof(Unsigned)];
  if (!file.ReadBytes(sizeof(bytes), bytes)) return false;
  value = 0;
  for (size_t i = 0; i < sizeof(Unsigned); ++i)
    value |= static_cast<Unsigned>(Unsigned{bytes[i]} << (8 * i));
  return true;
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

bool ReadByte(MemoryFile& file, uint8_t& value) { return file.ReadBytes(1, &value); }

bool ReadFlag(MemoryFile& file, bool& value) {
  uint8_t byte = 0;
  if (!ReadByte(file, byte)) return false;
  value = byte != 0;
  return true;
}

bool ReadCode(MemoryFile& file, int32_t& value) {
  uint8_t byte = 0;
  if (!ReadByte(file, byte)) return false;
  value = byte;
  return true;
}

bool ReadU16(MemoryFile& file, uint16_t& value) { return ReadLittleEndian(file, value); }

bool ReadU32(MemoryFile& file, uint32_t& value) { return ReadLittleEndian(file, value); }

bool ReadInt32(MemoryFile& file, int32_t& value) {
  uint32_t bits = 0;
  if (!ReadLittleEndian(file, bits)) return false;
  value = static_cast<int32_t>(bits);
  return true;
}

bool ReadFloat(MemoryFile& file, float& value) {
  uint32_t bits = 0;
  if (!ReadLittleEndian(file, bits)) return false;
  std::memcpy(&value, &bits, sizeof(value));
  return true;
}

bool ReadVersion(MemoryFile& file, uint8_t expected) {
  uint8_t version = 0;
  return ReadByte(file, version) && version == expected;
}

bool ReadWideString(MemoryFile& file, std::u16string& text) {
  uint16_t byteCount = 0;
  if (!ReadU16(file, byteCount) || byteCount % 2 != 0 || byteCount > file.Remaining() ||
      !file.Charge(HeapBytes<char16_t>(byteCount / 2))) {
    return false;
  }
  std::string bytes(byteCount, '\0');
  if (!file.ReadBytes(byteCount, bytes.data())) return false;
  text.resize(byteCount / 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto low = static_cast<uint8_t>(bytes[2 * i]);
    const auto high = static_cast<uint8_t>(bytes[2 * i + 1]);
    text[i] = static_cast<char16_t>(low | (high << 8));
  }
  return true;
}

bool ReadNarrowString(MemoryFile& file, std::string& text) {
  uint16_t length = 0;
  if (!ReadU16(file, length) || length > file.Remaining() ||
      !file.Charge(HeapBytes<char>(length))) {
    return false;
  }
  std::string bytes(length, '\0');
  if (!file.ReadBytes(length, bytes.data())) return false;
  text = std::move(bytes);
  return true;
}

}  // namespace rules

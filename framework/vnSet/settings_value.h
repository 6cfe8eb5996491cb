// Values of the settings store and the changes a settings object collects for its key.
// Plain data; copied freely.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vnset {

struct SettingsValue {
  // Stored type codes.
  enum class Type : uint32_t { kString = 0, kDword = 1, kBinary = 2 };

  std::u16string name;
  Type type = Type::kString;
  std::u16string text;         // kString
  uint32_t dword = 0;          // kDword
  std::vector<uint8_t> bytes;  // kBinary
};

// One change of a key, applied in order when the settings object is put.
struct SettingsChange {
  enum class Kind { kPut, kDelete, kClear };

  Kind kind = Kind::kPut;
  SettingsValue value;  // kPut: the value; kDelete: its name
};

}  // namespace vnset

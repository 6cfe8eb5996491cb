// CVNSettingsValue is one value line of a settings data file, parsed:
//   "name"="text"            a string; \" gives ", \\ gives \, a backslash before any
//                            other character is dropped, unescaped quotes are left out
//   "name"=dword:1f          a DWORD, hexadecimal, 0 without digits, 0xFFFFFFFF when too
//                            large
//   "name"=hex:01,ff,\       binary: the low byte of each hexadecimal item that has
//     02                     digits; a backslash continues the list on the next line of
//                            the file, which is consumed
// The name takes the same escapes. A line without a name, with anything but '=' right
// after it, with another type word, or whose name or text would hold a NUL character,
// gives no value (type kNone). A copyable value; one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CVNSettingsFile;

class CVNSettingsValue {
 public:
  enum Type : uint32_t { kString = 0, kDword = 1, kBinary = 2, kNone = 3 };

  // Parses the trimmed value line `line`, reading continuation lines of a binary value
  // from `file`; a line that gives no value leaves type kNone, no name, no bytes, DWORD 0.
  CVNSettingsValue(const std::u16string& line, CVNSettingsFile& file);
  virtual ~CVNSettingsValue() = default;
  CVNSettingsValue(const CVNSettingsValue&) = default;
  CVNSettingsValue& operator=(const CVNSettingsValue&) = default;

  Type type() const { return valueType_; }
  const std::u16string& name() const { return valueName_; }
  const std::u16string& text() const { return valueText_; }
  uint32_t dword() const { return dwordValue_; }
  const std::vector<uint8_t>& bytes() const { return valueBytes_; }
  uint32_t byteCount() const { return static_cast<uint32_t>(valueBytes_.size()); }

  // The grammar above: false when the line has no double quote, no closed name or no
  // '=' right after it (or a NUL in it); true otherwise, also for another type word.
  bool Parse(const std::u16string& line, CVNSettingsFile& file);

 private:
  // Back to a value of type kNone.
  void Reset();
  // Reads the hexadecimal list from `at` of `line`, following continuations in `file`.
  void ParseBinary(std::u16string line, size_t at, CVNSettingsFile& file);

  Type valueType_ = kNone;
  uint32_t dwordValue_ = 0;
  std::vector<uint8_t> valueBytes_;
  std::u16string valueName_;
  std::u16string valueText_;
};

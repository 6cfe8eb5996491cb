#include "defsupdate/vns_settings_value.h"

#include "defsupdate/vns_settings_file.h"
#include "winplat/text.h"

namespace {

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Where a number that wcstoul would read from `at` has its first digit: after white
// space and one sign. The position of the first character that is neither.
size_t NumberStart(const std::u16string& text, size_t at) {
  while (at < text.size() && IsSpace(text[at])) ++at;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) ++at;
  return at;
}

// Reads the quoted name whose opening quote is at `quote`: the name and the position
// after its closing quote; false when the line ends inside it.
bool ReadName(const std::u16string& line, size_t quote, std::u16string& name, size_t& after) {
  for (size_t i = quote + 1; i < line.size(); ++i) {
    if (line[i] == u'"') {
      after = i + 1;
      return true;
    }
    if (line[i] == u'\\' && ++i == line.size()) return false;
    name.push_back(line[i]);
  }
  return false;
}

// The text of a string value from `at`: escapes applied, unescaped quotes left out.
std::u16string ReadText(const std::u16string& line, size_t at) {
  std::u16string text;
  for (size_t i = at; i < line.size(); ++i) {
    if (line[i] == u'"') continue;
    if (line[i] == u'\\' && ++i == line.size()) break;
    text.push_back(line[i]);
  }
  return text;
}

}  // namespace

CVNSettingsValue::CVNSettingsValue(const std::u16string& line, CVNSettingsFile& file) {
  if (!Parse(line, file)) Reset();
}

void CVNSettingsValue::Reset() {
  valueType_ = kNone;
  dwordValue_ = 0;
  valueBytes_.clear();
  valueName_.clear();
  valueText_.clear();
}

bool CVNSettingsValue::Parse(const std::u16string& line, CVNSettingsFile& file) {
  Reset();
  const size_t quote = line.find(u'"');
  if (quote == std::u16string::npos) return false;
  size_t at = 0;
  if (!ReadName(line, quote, valueName_, at) || at >= line.size() || line[at] != u'=') {
    return false;
  }
  if (valueName_.find(u'\0') != std::u16string::npos) return false;
  ++at;
  if (at < line.size() && line[at] == u'"') {
    valueText_ = ReadText(line, at + 1);
    if (valueText_.find(u'\0') != std::u16string::npos) return false;
    valueType_ = kString;
    return true;
  }
  const size_t colon = line.find(u':', at);
  const std::u16string_view word(line.data() + at,
                                 (colon == std::u16string::npos ? line.size() : colon) - at);
  const size_t data = colon == std::u16string::npos ? line.size() : colon + 1;
  if (word == u"dword") {
    valueType_ = kDword;
    dwordValue_ = wcstoul(line.c_str() + data, nullptr, 16);
  } else if (word == u"hex") {
    valueType_ = kBinary;
    ParseBinary(line, data, file);
  } else {
    Reset();  // another type word gives no value, though the line is well formed
  }
  return true;
}

void CVNSettingsValue::ParseBinary(std::u16string line, size_t at, CVNSettingsFile& file) {
  while (true) {
    const size_t digits = NumberStart(line, at);
    if (digits < line.size() && IsHexDigit(line[digits])) {
      char16_t* end = nullptr;
      const uint32_t number = wcstoul(line.c_str() + at, &end, 16);
      valueBytes_.push_back(static_cast<uint8_t>(number & 0xFF));
      at = static_cast<size_t>(end - line.c_str());
    } else if (digits > at) {
      // White space and a sign without digits: each is a separator of its own.
      at = digits;
      continue;
    }
    // The character after the item decides.
    if (at >= line.size()) return;
    if (line[at] == u'\\') {
      if (!file.ReadLine(line)) return;
      at = 0;
    } else {
      ++at;
    }
  }
}

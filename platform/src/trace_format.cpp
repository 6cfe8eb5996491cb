// The text form of trace statements in a sink, and of the VN_TRACE setting.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "winplat/guid.h"
#include "winplat/text.h"
#include "winplat/trace_control.h"

namespace winplat {
namespace {

constexpr size_t kIntegerSize = 4;
constexpr uint32_t kFirstHexInteger = 0x80000000;
constexpr char kHexPrefix[] = "hex:";

std::u16string UnitsOf(const std::vector<uint8_t>& bytes) {
  std::u16string units(bytes.size() / sizeof(char16_t), u'\0');
  if (!units.empty()) std::memcpy(units.data(), bytes.data(), units.size() * 2);
  return units;
}

// UTF-16 text whose only zero character is its terminator.
bool IsTerminatedText(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
  const std::u16string units = UnitsOf(bytes);
  return units.find(u'\0') == units.size() - 1;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendEscapedUnit(char16_t unit, std::string* out) {
  char escape[8];
  std::snprintf(escape, sizeof(escape), "\\u%04X", static_cast<unsigned>(unit));
  *out += escape;
}

// The text in double quotes; strictEscapes also escapes '\' and writes the named
// escapes, so that the token reads back to the same characters.
std::string QuoteText(std::u16string_view text, bool strictEscapes) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      out += WideToUtf8(text.substr(i, 2));
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      AppendEscapedUnit(unit, &out);
    } else if (unit == u'"' || (strictEscapes && unit == u'\\')) {
      out += '\\';
      out += static_cast<char>(unit);
    } else if (strictEscapes && unit == u'\n') {
      out += "\\n";
    } else if (strictEscapes && unit == u'\r') {
      out += "\\r";
    } else if (strictEscapes && unit == u'\t') {
      out += "\\t";
    } else if (unit < 0x20 || unit == 0x7F) {
      AppendEscapedUnit(unit, &out);
    } else {
      out += WideToUtf8(text.substr(i, 1));
    }
  }
  return out + "\"";
}

std::string IntegerToken(const std::vector<uint8_t>& bytes) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data(), sizeof(value));
  char text[16];
  std::snprintf(text, sizeof(text), value < kFirstHexInteger ? "%u" : "0x%08X", value);
  return text;
}

std::string HexToken(const std::vector<uint8_t>& bytes) {
  std::string out = kHexPrefix;
  char pair[3];
  for (uint8_t byte : bytes) {
    std::snprintf(pair, sizeof(pair), "%02x", byte);
    out += pair;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseUnsigned(std::string_view text, uint64_t limit, uint64_t* value) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  uint64_t result = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0 || digit >= base) return false;
    result = result * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (result > limit) return false;
  }
  *value = result;
  return true;
}

void AppendLittleEndian(uint32_t value, size_t size, std::vector<uint8_t>* out) {
  for (size_t i = 0; i < size; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads the sink line field by field.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : rest_(line) {}

  bool AtEnd() const { return rest_.empty(); }

  // The next space-separated word.
  bool Word(std::string_view* word) {
    if (rest_.empty()) return false;
    const size_t end = rest_.find(' ');
    *word = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return !word->empty();
  }

  // The value of the next word, which must be "name=value".
  bool Field(std::string_view name, std::string_view* value) {
    std::string_view word;
    if (!Word(&word) || word.size() <= name.size() || word.substr(0, name.size()) != name ||
        word[name.size()] != '=') {
      return false;
    }
    *value = word.substr(name.size() + 1);
    return true;
  }

  // The next argument token, as bytes.
  bool Argument(std::vector<uint8_t>* bytes) {
    if (!rest_.empty() && rest_.front() == '"') return Text(bytes);
    std::string_view word;
    if (!Word(&word)) return false;
    if (word.substr(0, std::strlen(kHexPrefix)) == kHexPrefix) {
      return Hex(word.substr(std::strlen(kHexPrefix)), bytes);
    }
    uint64_t value = 0;
    if (!ParseUnsigned(word, UINT32_MAX, &value)) return false;
    AppendLittleEndian(static_cast<uint32_t>(value), kIntegerSize, bytes);
    return true;
  }

 private:
  static bool Hex(std::string_view digits, std::vector<uint8_t>* bytes) {
    if (digits.size() % 2 != 0) return false;
    for (size_t i = 0; i < digits.size(); i += 2) {
      const int high = HexDigit(digits[i]);
      const int low = HexDigit(digits[i + 1]);
      if (high < 0 || low < 0) return false;
      bytes->push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return true;
  }

  bool Text(std::vector<uint8_t>* bytes) {
    std::u16string units;
    std::string plain;  // UTF-8 not yet converted
    size_t i = 1;
    for (;; ++i) {
      if (i >= rest_.size()) return false;
      const char c = rest_[i];
      if (c == '"') break;
      if (c != '\\') {
        plain += c;
        continue;
      }
      units += Utf8ToWide(plain);
      plain.clear();
      if (++i >= rest_.size()) return false;
      switch (rest_[i]) {
        case '"': units += u'"'; break;
        case '\\': units += u'\\'; break;
        case 'n': units += u'\n'; break;
        case 'r': units += u'\r'; break;
        case 't': units += u'\t'; break;
        case 'u': {
          uint64_t unit = 0;
          if (i + 4 >= rest_.size() || !ParseUnsigned("0x" + std::string(rest_.substr(i + 1, 4)),
                                                      0xFFFF, &unit)) {
            return false;
          }
          units += static_cast<char16_t>(unit);
          i += 4;
          break;
        }
        default:
          return false;
      }
    }
    units += Utf8ToWide(plain);
    rest_.remove_prefix(i + 1);
    if (!rest_.empty()) {
      if (rest_.front() != ' ') return false;
      rest_.remove_prefix(1);
    }
    for (char16_t unit : units) AppendLittleEndian(unit, 2, bytes);
    AppendLittleEndian(0, 2, bytes);
    return true;
  }

  std::string_view rest_;
};

bool ParseGuidText(std::string_view text, GUID* guid) {
  return ParseGuid(Utf8ToWide(text), guid);
}

}  // namespace

std::string FormatTraceArgument(const std::vector<uint8_t>& bytes) {
  if (bytes.size() == kIntegerSize) return IntegerToken(bytes);
  if (IsTerminatedText(bytes)) {
    const std::u16string units = UnitsOf(bytes);
    return QuoteText(std::u16string_view(units).substr(0, units.size() - 1), true);
  }
  return HexToken(bytes);
}

std::string FormatTraceLine(const TraceRecord& record) {
  std::string line = record.time + " pid=" + std::to_string(record.processId) +
                     " tid=" + std::to_string(record.threadId) +
                     " provider=" + WideToUtf8(GuidToString(record.provider)) +
                     " message=" + WideToUtf8(GuidToString(record.message)) +
                     " number=" + std::to_string(record.number);
  for (const auto& argument : record.arguments) {
    line += ' ';
    line += FormatTraceArgument(argument);
  }
  return line;
}

bool ParseTraceLine(std::string_view line, TraceRecord* record) {
  LineReader reader(line);
  TraceRecord parsed;
  std::string_view time, pid, tid, provider, message, number;
  uint64_t value = 0;
  if (!reader.Word(&time) || !reader.Field("pid", &pid) || !reader.Field("tid", &tid) ||
      !reader.Field("provider", &provider) || !reader.Field("message", &message) ||
      !reader.Field("number", &number)) {
    return false;
  }
  parsed.time = std::string(time);
  if (!ParseUnsigned(pid, UINT32_MAX, &value)) return false;
  parsed.processId = static_cast<uint32_t>(value);
  if (!ParseUnsigned(tid, UINT32_MAX, &value)) return false;
  parsed.threadId = static_cast<uint32_t>(value);
  if (!ParseGuidText(provider, &parsed.provider) || !ParseGuidText(message, &parsed.message))
    return false;
  if (!ParseUnsigned(number, UINT16_MAX, &value)) return false;
  parsed.number = static_cast<uint16_t>(value);
  while (!reader.AtEnd()) {
    std::vector<uint8_t> bytes;
    if (!reader.Argument(&bytes)) return false;
    parsed.arguments.push_back(std::move(bytes));
  }
  *record = std::move(parsed);
  return true;
}

std::string DescribeTraceRecord(const TraceRecord& record) {
  std::string time = record.time;
  if (time.size() > 10 && time[10] == 'T') time[10] = ' ';
  std::string text = time + "  " + std::to_string(record.processId) + ":" +
                     std::to_string(record.threadId) + "  " +
                     WideToUtf8(GuidToString(record.provider)) + "  " +
                     WideToUtf8(GuidToString(record.message)) + " #" +
                     std::to_string(record.number);
  const char* separator = "  ";
  for (const auto& argument : record.arguments) {
    text += separator;
    separator = ", ";
    if (argument.size() != kIntegerSize && IsTerminatedText(argument)) {
      const std::u16string units = UnitsOf(argument);
      text += QuoteText(std::u16string_view(units).substr(0, units.size() - 1), false);
    } else {
      text += FormatTraceArgument(argument);
    }
  }
  return text;
}

bool ParseTraceSetting(std::string_view text, TraceSetting* setting) {
  const size_t firstColon = text.find(':');
  if (firstColon == std::string_view::npos) return false;
  const size_t secondColon = text.find(':', firstColon + 1);
  const auto levelText = text.substr(0, firstColon);
  const auto flagsText = text.substr(firstColon + 1, secondColon == std::string_view::npos
                                                         ? std::string_view::npos
                                                         : secondColon - firstColon - 1);
  uint64_t level = 0, flags = 0;
  if (!ParseUnsigned(levelText, UINT8_MAX, &level) ||
      !ParseUnsigned(flagsText, UINT32_MAX, &flags)) {
    return false;
  }
  setting->level = static_cast<uint8_t>(level);
  setting->flags = static_cast<uint32_t>(flags);
  setting->sinkFile = secondColon == std::string_view::npos
                          ? std::filesystem::path()
                          : std::filesystem::path(std::string(text.substr(secondColon + 1)));
  return true;
}

}  // namespace winplat

#include "filetrust/text_conversion.h"

namespace gfs {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool inRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

void appendUtf8(char32_t codePoint, std::string& out) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

uint32_t convertUtf16ToUtf8(const std::u16string& text, std::string& out) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      appendUtf8(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00), result);
      ++i;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      return kUtfInvalidSequence;
    } else {
      appendUtf8(unit, result);
    }
  }
  out = std::move(result);
  return kUtfOk;
}

size_t utf8SequenceLength(const char* data, size_t available) {
  if (available == 0) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  if (inRange(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (inRange(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) secondLow = 0xA0;   // overlong
    if (lead == 0xED) secondHigh = 0x9F;  // surrogates
  } else if (inRange(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) secondLow = 0x90;   // overlong
    if (lead == 0xF4) secondHigh = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (available < length || !inRange(bytes[1], secondLow, secondHigh)) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (!isContinuation(bytes[i])) return 0;
  }
  return length;
}

uint32_t convertUtf8ToUtf16(const char* data, size_t length, std::u16string& out) {
  if (data == nullptr && length != 0) return kUtfMissingArgument;
  std::u16string result;
  result.reserve(length);
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  for (size_t i = 0; i < length;) {
    const size_t sequence = utf8SequenceLength(data + i, length - i);
    if (sequence == 0) return kUtfInvalidSequence;
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t codePoint = bytes[i] & kLeadMask[sequence];
    for (size_t k = 1; k < sequence; ++k) codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
    if (codePoint < 0x10000) {
      result += static_cast<char16_t>(codePoint);
    } else {
      result += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
      result += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    }
    i += sequence;
  }
  out = std::move(result);
  return kUtfOk;
}

std::u16string decimalText(int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string lowerHexText(uint32_t value) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string digits;
  do {
    digits.insert(digits.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return digits;
}

}  // namespace gfs

// The printf-style formatter behind FormatW, FormatA and swprintf_s.
#include "winplat/format.h"

#include <algorithm>

#include "winplat/text.h"

namespace winplat {
namespace {

struct Spec {
  bool leftAlign = false;
  bool plus = false;
  bool space = false;
  bool zeroPad = false;
  bool alternate = false;
  int width = 0;
  int precision = -1;
  int bits = 32;  // integer width chosen by the length prefix
  char conversion = 0;
};

template <typename Char>
std::basic_string<Char> TextOf(const FormatArg& arg) {
  std::u16string_view wide = arg.nullText ? u"(null)" : arg.wide;
  std::string_view narrow = arg.nullText ? "(null)" : arg.narrow;
  if constexpr (sizeof(Char) == 1) {
    return arg.kind == FormatArg::Kind::Wide ? WideToUtf8(wide) : std::string(narrow);
  } else {
    return arg.kind == FormatArg::Kind::Narrow ? Utf8ToWide(narrow) : std::u16string(wide);
  }
}

int64_t Truncate(int64_t value, int bits, bool isSigned) {
  if (bits >= 64) return value;
  const uint64_t mask = (uint64_t{1} << bits) - 1;
  const uint64_t low = static_cast<uint64_t>(value) & mask;
  if (isSigned && (low >> (bits - 1)) != 0) return static_cast<int64_t>(low | ~mask);
  return static_cast<int64_t>(low);
}

std::string Digits(uint64_t value, int base, bool upper) {
  const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  do {
    out.push_back(symbols[value % base]);
    value /= base;
  } while (value != 0);
  std::reverse(out.begin(), out.end());
  return out;
}

int BaseOf(char conversion) {
  if (conversion == 'o') return 8;
  return conversion == 'x' || conversion == 'X' ? 16 : 10;
}

// Renders an integer conversion as ASCII: sign or prefix, then digits.
std::string RenderInteger(const Spec& spec, const FormatArg& arg) {
  const bool isSigned = spec.conversion == 'd' || spec.conversion == 'i';
  const int64_t value = Truncate(arg.integer, spec.bits, isSigned);
  std::string prefix;
  uint64_t magnitude;
  if (isSigned) {
    magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    if (value < 0) {
      prefix = "-";
    } else if (spec.plus) {
      prefix = "+";
    } else if (spec.space) {
      prefix = " ";
    }
  } else {
    magnitude = static_cast<uint64_t>(value);
  }
  const int base = BaseOf(spec.conversion);
  std::string digits = (spec.precision == 0 && magnitude == 0)
                           ? std::string()
                           : Digits(magnitude, base, spec.conversion == 'X');
  if (spec.precision > static_cast<int>(digits.size())) {
    digits.insert(0, spec.precision - digits.size(), '0');
  }
  if (spec.alternate && magnitude != 0 && base == 16) prefix = spec.conversion == 'X' ? "0X" : "0x";
  if (spec.alternate && base == 8 && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
  if (spec.zeroPad && !spec.leftAlign && spec.precision < 0) {
    const int fill = spec.width - static_cast<int>(prefix.size() + digits.size());
    if (fill > 0) digits.insert(0, fill, '0');
  }
  return prefix + digits;
}

template <typename Char>
void Pad(std::basic_string<Char>& out, const std::basic_string<Char>& body, const Spec& spec) {
  const int fill = spec.width - static_cast<int>(body.size());
  if (fill > 0 && !spec.leftAlign) out.append(fill, static_cast<Char>(' '));
  out += body;
  if (fill > 0 && spec.leftAlign) out.append(fill, static_cast<Char>(' '));
}

// Records a flag character; false when c is none.
bool ApplyFlag(char c, Spec* spec) {
  switch (c) {
    case '-':
      spec->leftAlign = true;
      return true;
    case '+':
      spec->plus = true;
      return true;
    case ' ':
      spec->space = true;
      return true;
    case '0':
      spec->zeroPad = true;
      return true;
    case '#':
      spec->alternate = true;
      return true;
    default:
      return false;
  }
}

// Parses the conversion after '%' at format[*pos]; returns false for an unknown conversion.
template <typename Char>
bool ParseSpec(std::basic_string_view<Char> format, size_t* pos, const std::vector<FormatArg>& args,
               size_t* nextArg, Spec* spec) {
  size_t p = *pos;
  const auto at = [&](size_t i) -> char {
    return i < format.size() && format[i] < 0x80 ? static_cast<char>(format[i]) : '\0';
  };
  while (ApplyFlag(at(p), spec)) ++p;
  const auto number = [&](int* target) {
    if (at(p) == '*') {
      ++p;
      *target = *nextArg < args.size() ? static_cast<int>(args[(*nextArg)++].integer) : 0;
      return;
    }
    int value = 0;
    while (at(p) >= '0' && at(p) <= '9') value = value * 10 + (at(p++) - '0');
    *target = value;
  };
  number(&spec->width);
  if (spec->width < 0) {
    spec->leftAlign = true;
    spec->width = -spec->width;
  }
  if (at(p) == '.') {
    ++p;
    number(&spec->precision);
  }
  // Length prefixes. Text arguments carry their own width, so 'h', 'l' and 'w' only
  // matter for integers.
  if (at(p) == 'h') {
    ++p;
    spec->bits = 16;
    if (at(p) == 'h') {
      ++p;
      spec->bits = 8;
    }
  } else if (at(p) == 'l') {
    ++p;
    if (at(p) == 'l') {
      ++p;
      spec->bits = 64;
    }
  } else if (at(p) == 'I' && at(p + 1) == '6' && at(p + 2) == '4') {
    p += 3;
    spec->bits = 64;
  } else if (at(p) == 'w') {
    ++p;
  }
  spec->conversion = at(p);
  *pos = p + 1;
  return std::string_view("diuxXocCsS").find(spec->conversion) != std::string_view::npos &&
         spec->conversion != '\0';
}

template <typename Char>
std::basic_string<Char> Format(std::basic_string_view<Char> format,
                               const std::vector<FormatArg>& args) {
  using String = std::basic_string<Char>;
  String out;
  size_t nextArg = 0;
  for (size_t pos = 0; pos < format.size();) {
    if (format[pos] != static_cast<Char>('%')) {
      out.push_back(format[pos++]);
      continue;
    }
    if (pos + 1 < format.size() && format[pos + 1] == static_cast<Char>('%')) {
      out.push_back(format[pos]);
      pos += 2;
      continue;
    }
    const size_t start = pos++;
    Spec spec;
    if (!ParseSpec(format, &pos, args, &nextArg, &spec)) {
      out.append(format.substr(start, pos - start));
      continue;
    }
    if (nextArg >= args.size()) continue;
    const FormatArg& arg = args[nextArg++];
    const bool isText = arg.kind == FormatArg::Kind::Wide || arg.kind == FormatArg::Kind::Narrow;
    String body;
    if (spec.conversion == 's' || spec.conversion == 'S') {
      if (!isText) continue;
      body = TextOf<Char>(arg);
      if (spec.precision >= 0 && body.size() > static_cast<size_t>(spec.precision)) {
        body.resize(spec.precision);
      }
    } else if (isText) {
      continue;
    } else if (spec.conversion == 'c' || spec.conversion == 'C') {
      const char16_t unit = static_cast<char16_t>(arg.integer);
      if constexpr (sizeof(Char) == 1) {
        body = unit < 0x80 ? std::string(1, static_cast<char>(unit)) : WideToUtf8({&unit, 1});
      } else {
        body = String(1, unit);
      }
    } else {
      const std::string ascii = RenderInteger(spec, arg);
      body.assign(ascii.begin(), ascii.end());
    }
    Pad(out, body, spec);
  }
  return out;
}

}  // namespace

std::u16string FormatWideArgs(std::u16string_view format, const std::vector<FormatArg>& args) {
  return Format<char16_t>(format, args);
}

std::string FormatNarrowArgs(std::string_view format, const std::vector<FormatArg>& args) {
  return Format<char>(format, args);
}

}  // namespace winplat

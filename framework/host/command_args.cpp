#include "framework/host/command_args.h"

#include <algorithm>
#include <cstdlib>

#include "winplat/format.h"
#include "winplat/text.h"

namespace vnhost {

bool ParseCommandRequest(const Args& args, std::string_view defaultType,
                         std::initializer_list<std::string_view> types, CommandRequest* request) {
  request->type = std::string(defaultType);
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--type") {
      if (i + 1 >= args.size()) return false;
      request->type = args[++i];
    } else if (request->verb.empty()) {
      request->verb = args[i];
    } else {
      request->words.push_back(args[i]);
    }
  }
  return std::find(types.begin(), types.end(), request->type) != types.end();
}

std::string QuotedText(std::u16string_view text) {
  std::u16string escaped;
  for (const char16_t c : text) {
    if (c == u'"' || c == u'\\') escaped.push_back(u'\\');
    escaped.push_back(c);
  }
  return '"' + winplat::WideToUtf8(escaped) + '"';
}

std::string HexBytes(const std::vector<uint8_t>& bytes, const char* separator) {
  std::string hex;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) hex += separator;
    hex += winplat::FormatA("%02x", bytes[i]);
  }
  return hex;
}

bool ParseDword(const std::string& text, uint32_t* value) {
  char* end = nullptr;
  const unsigned long long number = std::strtoull(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0' || text.front() == '-' || number > 0xFFFFFFFFull) {
    return false;
  }
  *value = static_cast<uint32_t>(number);
  return true;
}

}  // namespace vnhost

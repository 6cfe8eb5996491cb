// What the reg and settings subcommands of vnhost share: reading their words (a verb,
// KEY [NAME [VALUE]] and an optional --type), and the text forms of values they print
// and read. Plain functions over their arguments; any thread may call them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "framework/host/commands.h"

namespace vnhost {

// A subcommand's words: the verb, the words after it, and the --type given.
struct CommandRequest {
  std::string verb;
  std::vector<std::string> words;  // KEY [NAME [VALUE]]
  std::string type;
};

// Reads args into request, whose type starts as defaultType; false when --type lacks its
// word or names none of types.
bool ParseCommandRequest(const Args& args, std::string_view defaultType,
                         std::initializer_list<std::string_view> types, CommandRequest* request);

// The text in double quotes, with '"' and '\' escaped by a backslash (UTF-8).
std::string QuotedText(std::u16string_view text);

// The bytes as two lower-case hex digits each, with separator between them.
std::string HexBytes(const std::vector<uint8_t>& bytes, const char* separator);

// Reads a 32-bit number, decimal, "0x" hex or "0" octal; false for anything else,
// negative numbers and numbers above 0xFFFFFFFF.
bool ParseDword(const std::string& text, uint32_t* value);

}  // namespace vnhost

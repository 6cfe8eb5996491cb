/*
 * Turns a source folder into a map from entry name to bytes. ReadResourceFolder sends strings.txt
 * through AddStringTable, which unescapes, converts and groups the strings, and copies other files
 * byte for byte. TypePart and NamePart bring different spellings of a name to one form, so that
 * duplicates meet at the same map key. Every error is thrown, so no partial result is returned.
 */
#include "tools/mkres/resource_folder.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace mkres {
namespace {

namespace fs = std::filesystem;

// The position is the type number, so the order and the nullptr gaps must stay; TypePart skips the
// gaps.
constexpr const char* kSystemTypes[] = {
    nullptr,           "RT_CURSOR",      "RT_BITMAP",      "RT_ICON",     "RT_MENU",
    "RT_DIALOG",       "RT_STRING",      "RT_FONTDIR",     "RT_FONT",     "RT_ACCELERATOR",
    "RT_RCDATA",       "RT_MESSAGETABLE", "RT_GROUP_CURSOR", nullptr,      "RT_GROUP_ICON",
    nullptr,           "RT_VERSION",     "RT_DLGINCLUDE",  nullptr,       "RT_PLUGPLAY",
    "RT_VXD",          "RT_ANICURSOR",   "RT_ANIICON",     "RT_HTML",     "RT_MANIFEST",
};
constexpr uint16_t kStringType = 6;
constexpr uint16_t kVersionType = 16;

[[noreturn]] void Fail(const fs::path& at, const std::string& what) {
  throw std::runtime_error(at.string() + ": " + what);
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path, "cannot be read");
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The digit limit is tested before std::stoul runs, so the conversion cannot overflow. "0" and
// "70000" are not numbers here and stay texts.
bool IsNumber(std::string_view text) {
  return !text.empty() && text.size() <= 5 &&
         text.find_first_not_of("0123456789") == std::string_view::npos &&
         std::stoul(std::string(text)) >= 1 && std::stoul(std::string(text)) <= 0xFFFF;
}

// Changes ASCII letters only; the bytes of other UTF-8 characters pass through untouched.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A name part of an entry: "#<number>" for a number, else the upper-case text.
std::string NamePart(const fs::path& at, const std::string& name) {
  // A leading '#' marks a number and '/' parts type from name, so a text holding them could pass
  // for another entry.
  if (name.empty() || name[0] == '#' || name.find('/') != std::string::npos) {
    Fail(at, "is not a resource name");
  }
  // Going through the number drops leading zeros: "007" and "7" both become "#7".
  return IsNumber(name) ? "#" + std::to_string(std::stoul(name)) : Upper(name);
}

// System names match in any letter case, so folders "rt_html" and "23" both give "#23".
std::string TypePart(const fs::path& at, const std::string& name) {
  for (uint16_t number = 1; number < std::size(kSystemTypes); ++number) {
    if (kSystemTypes[number] != nullptr && Upper(name) == kSystemTypes[number]) {
      return "#" + std::to_string(number);
    }
  }
  return NamePart(at, name);
}

std::string Unescape(const fs::path& at, std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) Fail(at, "ends in a lone backslash");
    switch (text[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      default: Fail(at, std::string("has an unknown escape \\") + text[i]);
    }
  }
  return out;
}

// UTF-8 to UTF-16 code units; throws on invalid input.
std::u16string Utf16(const fs::path& at, const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte tells the sequence length; a continuation byte in its place gives 0 and is
    // refused.
    const size_t length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3
                          : (byte >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) Fail(at, "is not UTF-8");
    // The mask keeps the lead byte's payload bits. For E2 82 AC the length is 3 and the mask 0x0F,
    // leaving 2; the loop then adds six bits per byte, giving 0x82 and 0x20AC.
    uint32_t code = length == 1 ? byte : byte & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 2) Fail(at, "is not UTF-8");
      code = (code << 6) | (next & 0x3F);
    }
    i += length;
    if (code >= 0x10000) {
      // Beyond 16 bits a surrogate pair is needed: 0x1F600 leaves 0xF600, which splits into 0xD83D
      // and 0xDE00.
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

// strings.txt as RT_STRING blocks of sixteen strings each.
void AddStringTable(const fs::path& path, Entries& entries) {
  std::map<uint16_t, std::u16string> strings;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Only the first space or tab separates; further ones belong to the text.
    const size_t space = line.find_first_of(" \t");
    const std::string number = line.substr(0, space);
    if (space == std::string::npos || number.find_first_not_of("0123456789") != std::string::npos ||
        number.size() > 5 || std::stoul(number) > 0xFFFF) {
      Fail(path, "has a line that is not \"<number> <text>\": " + line);
    }
    const auto id = static_cast<uint16_t>(std::stoul(number));
    // Unescaping can work on raw bytes before the conversion, since no byte of a multi-byte UTF-8
    // character equals a backslash.
    if (!strings.emplace(id, Utf16(path, Unescape(path, line.substr(space + 1)))).second) {
      Fail(path, "lists string " + number + " twice");
    }
  }
  std::map<uint32_t, std::map<uint16_t, std::u16string>> blocks;
  // Block numbers start at 1: string 5000 goes to block 313 at index 8.
  for (auto& [id, text] : strings) blocks[id / 16u + 1][id % 16u] = std::move(text);
  for (const auto& [block, members] : blocks) {
    std::vector<uint8_t> data;
    // A string has no id in the data, only its position, so absent indexes must still be written,
    // as length zero.
    for (uint16_t index = 0; index < 16; ++index) {
      const auto found = members.find(index);
      const std::u16string text = found == members.end() ? std::u16string() : found->second;
      if (text.size() > 0xFFFF) Fail(path, "has a string that is too long");
      // The length goes first and counts UTF-16 units, so a surrogate pair counts as two. Each
      // unit is split low byte first, whatever the machine's byte order.
      for (const uint16_t unit : std::u16string(1, static_cast<char16_t>(text.size())) + text) {
        data.push_back(static_cast<uint8_t>(unit & 0xFF));
        data.push_back(static_cast<uint8_t>(unit >> 8));
      }
    }
    entries["#" + std::to_string(kStringType) + "/#" + std::to_string(block)] = std::move(data);
  }
}

}  // namespace

Entries ReadResourceFolder(const fs::path& folder) {
  if (!fs::is_directory(folder)) Fail(folder, "is not a folder");
  Entries entries;
  // Directory order is unspecified; the map sorts the entries by name, so the container's order
  // does not depend on it.
  for (const fs::directory_entry& item : fs::directory_iterator(folder)) {
    const std::string name = item.path().filename().string();
    if (item.is_regular_file() && name == "strings.txt") {
      AddStringTable(item.path(), entries);
    } else if (item.is_regular_file() && name == "version.txt") {
      entries["#" + std::to_string(kVersionType) + "/#1"] = ReadFile(item.path());
    } else if (item.is_directory()) {
      const std::string type = TypePart(item.path(), name);
      for (const fs::directory_entry& file : fs::directory_iterator(item.path())) {
        if (!file.is_regular_file()) Fail(file.path(), "is not a regular file");
        // The whole file name counts, extension included: "page.htm" becomes "PAGE.HTM".
        const std::string entry = type + "/" + NamePart(file.path(), file.path().filename().string());
        // emplace keeps an existing entry and reports it, which catches names that differ only in
        // case or leading zeros.
        if (!entries.emplace(entry, ReadFile(file.path())).second) Fail(file.path(), "is listed twice");
      }
    } else {
      Fail(item.path(), "is neither a type folder, strings.txt nor version.txt");
    }
  }
  return entries;
}

}  // namespace mkres

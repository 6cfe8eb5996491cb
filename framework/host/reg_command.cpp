// vnhost reg list|get|set|delete|deny|allow KEY [NAME [VALUE]] [--type TYPE]: prints and
// changes the registry of the machine root. KEY begins with HKLM, HKU or HKCU; NAME ""
// is the default value. list prints KEY and everything below it, one "[KEY]" line per key
// and one "NAME"=DATA line per value ("text", expand:"text", dword:0000002a, hex:01,02,
// multi:"a","b"; @ for the default value); get prints the bare data (multi-strings
// joined by '|'); set takes the data in that bare form, strings stored with their
// terminator as Windows tools store them; deny and allow set and clear the key's
// access-denied test switch.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "framework/host/command_args.h"
#include "winplat/format.h"
#include "winplat/registry.h"
#include "winplat/text.h"

namespace vnhost {
namespace {

constexpr DWORD kMaxValueName = 16384;
constexpr DWORD kMaxKeyName = 256;

// A key as the command line names it.
struct Target {
  HKEY root = nullptr;
  std::u16string path;  // below the root
  std::string text;     // as given, for messages
};

struct Value {
  DWORD type = REG_NONE;
  std::vector<uint8_t> data;
};


const char* Meaning(LONG code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND: return "not found";
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_INVALID_PARAMETER: return "invalid parameter";
    case ERROR_KEY_DELETED: return "key deleted";
    case ERROR_CANTOPEN:
    case ERROR_CANTREAD:
    case ERROR_CANTWRITE: return "registry database failed";
    default: return "failed";
  }
}

int Failed(const std::string& what, LONG code) {
  std::cerr << "vnhost reg: " << what << ": error " << code << " (" << Meaning(code) << ")\n";
  return 1;
}

bool ParseKey(const std::string& text, Target* target) {
  const size_t separator = text.find('\\');
  const std::u16string root = winplat::ToUpper(winplat::Utf8ToWide(text.substr(0, separator)));
  if (root == u"HKLM") {
    target->root = HKEY_LOCAL_MACHINE;
  } else if (root == u"HKU") {
    target->root = HKEY_USERS;
  } else if (root == u"HKCU") {
    target->root = HKEY_CURRENT_USER;
  } else {
    return false;
  }
  target->path = separator == std::string::npos ? std::u16string()
                                                : winplat::Utf8ToWide(text.substr(separator + 1));
  target->text = text;
  return true;
}

std::u16string UnitsOf(const std::vector<uint8_t>& data) {
  std::u16string units(data.size() / sizeof(char16_t), u'\0');
  if (!units.empty()) std::memcpy(units.data(), data.data(), units.size() * sizeof(char16_t));
  return units;
}

std::vector<uint8_t> BytesOf(const std::u16string& units) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(units.data());
  return std::vector<uint8_t>(bytes, bytes + units.size() * sizeof(char16_t));
}

// A string value's text without its terminator.
std::u16string TextOf(const std::vector<uint8_t>& data) {
  std::u16string units = UnitsOf(data);
  if (!units.empty() && units.back() == u'\0') units.pop_back();
  return units;
}

// The entries of a multi-string, up to its closing empty string.
std::vector<std::u16string> EntriesOf(const std::vector<uint8_t>& data) {
  std::vector<std::u16string> entries;
  const std::u16string units = UnitsOf(data);
  size_t start = 0;
  while (start < units.size() && units[start] != u'\0') {
    size_t end = units.find(u'\0', start);
    if (end == std::u16string::npos) end = units.size();
    entries.push_back(units.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

uint32_t DwordOf(const std::vector<uint8_t>& data) {
  uint32_t value = 0;
  std::memcpy(&value, data.data(), sizeof(value));
  return value;
}

// The data as list prints it.
std::string ListForm(const Value& value) {
  switch (value.type) {
    case REG_SZ:
      return QuotedText(TextOf(value.data));
    case REG_EXPAND_SZ:
      return "expand:" + QuotedText(TextOf(value.data));
    case REG_DWORD:
      if (value.data.size() == sizeof(uint32_t)) {
        return winplat::FormatA("dword:%08x", DwordOf(value.data));
      }
      break;
    case REG_MULTI_SZ: {
      std::string text = "multi:";
      const char* separator = "";
      for (const auto& entry : EntriesOf(value.data)) {
        text += separator + QuotedText(entry);
        separator = ",";
      }
      return text;
    }
    case REG_BINARY:
      return "hex:" + HexBytes(value.data, ",");
  }
  return winplat::FormatA("hex(%u):", value.type) + HexBytes(value.data, ",");
}

// The data as get prints it and set reads it.
std::string BareForm(const Value& value) {
  switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      return winplat::WideToUtf8(TextOf(value.data));
    case REG_DWORD:
      if (value.data.size() == sizeof(uint32_t)) return std::to_string(DwordOf(value.data));
      break;
    case REG_MULTI_SZ: {
      std::string text;
      const char* separator = "";
      for (const auto& entry : EntriesOf(value.data)) {
        text += separator + winplat::WideToUtf8(entry);
        separator = "|";
      }
      return text;
    }
  }
  return HexBytes(value.data, "");
}

// The value that text of type stands for; false when it does not read as that type.
bool ValueOf(const std::string& type, const std::string& text, Value* value) {
  if (type == "sz" || type == "expand_sz") {
    value->type = type == "sz" ? REG_SZ : REG_EXPAND_SZ;
    value->data = BytesOf(winplat::Utf8ToWide(text) + u'\0');
    return true;
  }
  if (type == "dword") {
    uint32_t dword = 0;
    if (!ParseDword(text, &dword)) return false;
    value->type = REG_DWORD;
    value->data.resize(sizeof(dword));
    std::memcpy(value->data.data(), &dword, sizeof(dword));
    return true;
  }
  if (type == "multi_sz") {
    std::u16string units;
    size_t start = 0;
    while (start <= text.size() && !text.empty()) {
      size_t end = text.find('|', start);
      if (end == std::string::npos) end = text.size();
      if (end == start) return false;  // an empty entry would end the list early
      units += winplat::Utf8ToWide(text.substr(start, end - start)) + u'\0';
      start = end + 1;
    }
    value->type = REG_MULTI_SZ;
    value->data = BytesOf(units + u'\0');
    return true;
  }
  value->type = REG_BINARY;
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    value->data.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return true;
}

// Opens the key for reading and querying; closes it at the end of the scope.
class OpenKey {
 public:
  OpenKey(HKEY parent, const std::u16string& path)
      : result_(RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key_)) {}
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  LONG result() const { return result_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
  LONG result_;
};

int ListKey(HKEY parent, const std::u16string& path, const std::string& display) {
  const OpenKey key(parent, path);
  if (key.result() != ERROR_SUCCESS) return Failed("list " + display, key.result());
  std::cout << '[' << display << "]\n";
  std::vector<WCHAR> name(kMaxValueName);
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = kMaxValueName;
    Value value;
    DWORD size = 0;
    LONG result = RegEnumValueW(key.get(), index, name.data(), &nameLength, nullptr,
                                &value.type, nullptr, &size);
    if (result == ERROR_NO_MORE_ITEMS) break;
    value.data.resize(size);
    nameLength = kMaxValueName;
    if (result == ERROR_SUCCESS) {
      result = RegEnumValueW(key.get(), index, name.data(), &nameLength, nullptr, &value.type,
                             value.data.data(), &size);
    }
    if (result != ERROR_SUCCESS) return Failed("list " + display, result);
    const std::u16string_view valueName(name.data(), nameLength);
    std::cout << (valueName.empty() ? std::string("@") : QuotedText(valueName)) << '='
              << ListForm(value) << '\n';
  }
  std::vector<std::u16string> subkeys;
  std::vector<WCHAR> subkey(kMaxKeyName);
  for (DWORD index = 0;; ++index) {
    DWORD length = kMaxKeyName;
    const LONG result = RegEnumKeyExW(key.get(), index, subkey.data(), &length, nullptr,
                                      nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) return Failed("list " + display, result);
    subkeys.emplace_back(subkey.data(), length);
  }
  int status = 0;
  for (const auto& child : subkeys) {
    const int listed = ListKey(key.get(), child, display + '\\' + winplat::WideToUtf8(child));
    if (listed != 0) status = listed;
  }
  return status;
}

int Get(const Target& target, const std::string& name) {
  const OpenKey key(target.root, target.path);
  const std::string what = "get " + target.text + " " + name;
  if (key.result() != ERROR_SUCCESS) return Failed(what, key.result());
  const std::u16string wideName = winplat::Utf8ToWide(name);
  Value value;
  DWORD size = 0;
  LONG result =
      RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &value.type, nullptr, &size);
  value.data.resize(size);
  if (result == ERROR_SUCCESS) {
    result = RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &value.type,
                              value.data.data(), &size);
  }
  if (result != ERROR_SUCCESS) return Failed(what, result);
  std::cout << BareForm(value) << '\n';
  return 0;
}

int Set(const Target& target, const CommandRequest& request) {
  Value value;
  if (request.words.size() == 3 && !ValueOf(request.type, request.words[2], &value)) {
    std::cerr << "vnhost reg: '" << request.words[2] << "' is no " << request.type
              << " value\n";
    return 2;
  }
  HKEY key = nullptr;
  LONG result = RegCreateKeyExW(target.root, target.path.c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE, nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return Failed("set " + target.text, result);
  if (request.words.size() == 3) {
    const std::u16string name = winplat::Utf8ToWide(request.words[1]);
    result = RegSetValueExW(key, name.c_str(), 0, value.type, value.data.data(),
                            static_cast<DWORD>(value.data.size()));
  }
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? 0 : Failed("set " + target.text, result);
}

int Delete(const Target& target, const CommandRequest& request) {
  if (request.words.size() == 1) {
    const LONG result = RegDeleteKeyW(target.root, target.path.c_str());
    if (result == ERROR_ACCESS_DENIED) {
      std::cerr << "vnhost reg: delete " << target.text
                << ": error 5 (access denied: a key with subkeys, a root, or a denied key)\n";
      return 1;
    }
    return result == ERROR_SUCCESS ? 0 : Failed("delete " + target.text, result);
  }
  HKEY key = nullptr;
  LONG result = RegOpenKeyExW(target.root, target.path.c_str(), 0, KEY_SET_VALUE, &key);
  if (result == ERROR_SUCCESS) {
    result = RegDeleteValueW(key, winplat::Utf8ToWide(request.words[1]).c_str());
    RegCloseKey(key);
  }
  return result == ERROR_SUCCESS ? 0 : Failed("delete " + target.text, result);
}

}  // namespace

const Usage kRegUsage = {
    "vnhost [--machine DIR] reg list KEY | get KEY NAME | "
    "set KEY [NAME VALUE] [--type sz|expand_sz|dword|binary|multi_sz] | "
    "delete KEY [NAME] | deny KEY | allow KEY",
    "  list KEY         print the key and everything below it\n"
    "  get KEY NAME     print one value (NAME \"\" is the default value)\n"
    "  set KEY          create the key\n"
    "  set KEY NAME VALUE [--type TYPE]\n"
    "                   set a value (TYPE sz by default; dword: a number; binary: hex\n"
    "                   digits, optionally separated by ','; multi_sz: entries separated\n"
    "                   by '|')\n"
    "  delete KEY [NAME]  delete a key without subkeys, or one of its values\n"
    "  deny KEY, allow KEY  make opening the key fail with access denied, or undo it\n"
    "  KEY begins with HKLM\\, HKU\\ or HKCU\\\n"};

int RunRegCommand(const Args& args) {
  CommandRequest request;
  Target target;
  const bool parsed = ParseCommandRequest(
      args, "sz", {"sz", "expand_sz", "dword", "binary", "multi_sz"}, &request);
  if (!parsed || request.words.empty() || !ParseKey(request.words[0], &target)) {
    return UsageError(kRegUsage);
  }
  const std::string& verb = request.verb;
  const size_t count = request.words.size();
  if (verb == "list" && count == 1) {
    return ListKey(target.root, target.path, target.text);
  }
  if (verb == "get" && count == 2) return Get(target, request.words[1]);
  if (verb == "set" && (count == 1 || count == 3)) return Set(target, request);
  if (verb == "delete" && (count == 1 || count == 2)) return Delete(target, request);
  if ((verb == "deny" || verb == "allow") && count == 1) {
    const LONG result =
        winplat::SetRegistryAccessDenied(target.root, target.path, verb == "deny");
    return result == ERROR_SUCCESS ? 0 : Failed(verb + " " + target.text, result);
  }
  return UsageError(kRegUsage);
}

}  // namespace vnhost

// vnhost settings list|get|set|delete KEY [NAME [VALUE]] [--type string|dword|binary]:
// prints and changes the machine-wide settings store of the machine root. Values print
// as the settings data files write them: "name"="text", "name"=dword:0000002a,
// "name"=hex:01,02; get prints the bare text, decimal number or hex digits.
#include <cctype>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "framework/host/command_args.h"
#include "framework/vnSet/key_path.h"
#include "framework/vnSet/settings_store.h"
#include "winplat/format.h"
#include "winplat/text.h"

namespace vnhost {
namespace {

using vnset::SettingsChange;
using vnset::SettingsStore;
using vnset::SettingsValue;


int Failed(const std::string& what, VNRESULT result) {
  std::cerr << "vnhost settings: " << what
            << " failed: " << winplat::FormatA("0x%08X", static_cast<uint32_t>(result)) << '\n';
  return 1;
}

// The value's data as the settings data files write it.
std::string DataFileForm(const SettingsValue& value) {
  switch (value.type) {
    case SettingsValue::Type::kString:
      return QuotedText(value.text);
    case SettingsValue::Type::kDword:
      return winplat::FormatA("dword:%08x", value.dword);
    case SettingsValue::Type::kBinary:
      return "hex:" + HexBytes(value.bytes, ",");
  }
  return {};
}

std::string PlainForm(const SettingsValue& value) {
  switch (value.type) {
    case SettingsValue::Type::kString:
      return winplat::WideToUtf8(value.text);
    case SettingsValue::Type::kDword:
      return std::to_string(value.dword);
    case SettingsValue::Type::kBinary:
      return HexBytes(value.bytes, "");
  }
  return {};
}

// The value `name` = `text` of `type`; false when the text does not read as that type.
bool ReadValue(const std::string& type, const std::string& name, const std::string& text,
               SettingsValue* value) {
  value->name = winplat::Utf8ToWide(name);
  if (type == "string") {
    value->type = SettingsValue::Type::kString;
    value->text = winplat::Utf8ToWide(text);
    return true;
  }
  if (type == "dword") {
    if (!ParseDword(text, &value->dword)) return false;
    value->type = SettingsValue::Type::kDword;
    return true;
  }
  value->type = SettingsValue::Type::kBinary;
  std::string digits;
  for (const char c : text) {
    if (c == ',' || c == ' ' || c == ':') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    digits.push_back(c);
  }
  if (digits.size() % 2 != 0) return false;
  for (size_t i = 0; i < digits.size(); i += 2) {
    value->bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return true;
}

// The value `name` of `key`; nullptr with *result set when it cannot be read.
std::unique_ptr<SettingsValue> FindValue(SettingsStore& store, const std::u16string& key,
                                         const std::string& name, VNRESULT* result) {
  std::vector<SettingsValue> values;
  *result = store.ReadKey(u"", key, &values);
  if (*result < 0) return nullptr;
  const std::u16string wanted = vnset::Fold(winplat::Utf8ToWide(name));
  for (SettingsValue& value : values) {
    if (vnset::Fold(value.name) == wanted) return std::make_unique<SettingsValue>(value);
  }
  *result = VN_E_SETTINGS_NOT_FOUND;
  return nullptr;
}

int List(SettingsStore& store, const std::u16string& key) {
  std::vector<SettingsValue> values;
  if (!key.empty()) {
    const VNRESULT read = store.ReadKey(u"", key, &values);
    if (read < 0) return Failed("list", read);
  }
  std::vector<std::u16string> subkeys;
  const VNRESULT listed = store.ListSubKeys(u"", key, &subkeys);
  if (listed < 0) return Failed("list", listed);
  if (!key.empty()) std::cout << '[' << winplat::WideToUtf8(key) << "]\n";
  for (const SettingsValue& value : values) {
    std::cout << QuotedText(value.name) << '=' << DataFileForm(value) << '\n';
  }
  for (const std::u16string& subkey : subkeys) {
    std::cout << '[' << winplat::WideToUtf8(key.empty() ? subkey : key + u'\\' + subkey) << "]\n";
  }
  return 0;
}

int Get(SettingsStore& store, const std::u16string& key, const std::string& name) {
  VNRESULT result = VN_OK;
  const std::unique_ptr<SettingsValue> value = FindValue(store, key, name, &result);
  if (!value) return Failed("get", result);
  std::cout << PlainForm(*value) << '\n';
  return 0;
}

int Set(SettingsStore& store, const std::u16string& key, const CommandRequest& request) {
  SettingsChange change;
  if (!ReadValue(request.type, request.words[1], request.words[2], &change.value)) {
    std::cerr << "vnhost settings: '" << request.words[2] << "' is no " << request.type
              << " value\n";
    return 2;
  }
  const VNRESULT stored = store.Apply(u"", key, {change});
  return stored < 0 ? Failed("set", stored) : 0;
}

int Delete(SettingsStore& store, const std::u16string& key, const CommandRequest& request) {
  if (request.words.size() == 1) {
    const VNRESULT deleted = store.DeleteKey(u"", key);
    return deleted < 0 ? Failed("delete", deleted) : 0;
  }
  VNRESULT result = VN_OK;
  const std::unique_ptr<SettingsValue> value = FindValue(store, key, request.words[1], &result);
  if (!value) return Failed("delete", result);
  SettingsChange change;
  change.kind = SettingsChange::Kind::kDelete;
  change.value.name = value->name;
  const VNRESULT deleted = store.Apply(u"", key, {change});
  return deleted < 0 ? Failed("delete", deleted) : 0;
}

}  // namespace

const Usage kSettingsUsage = {
    "vnhost [--machine DIR] settings list [KEY] | get KEY NAME | "
    "set KEY NAME VALUE [--type string|dword|binary] | delete KEY [NAME]",
    "  list [KEY]       print a key's values and subkeys (the top keys without KEY)\n"
    "  get KEY NAME     print one value\n"
    "  set KEY NAME VALUE [--type TYPE]\n"
    "                   set a value (TYPE string by default; dword: a number; binary:\n"
    "                   hex digits, optionally separated by ',')\n"
    "  delete KEY [NAME]  delete a key, or one of its values\n"
    "  KEY is a path of the settings store, its parts separated by '\\'\n"};

int RunSettingsCommand(const Args& args) {
  CommandRequest request;
  if (!ParseCommandRequest(args, "string", {"string", "dword", "binary"}, &request)) {
    return UsageError(kSettingsUsage);
  }
  const size_t words = request.words.size();
  const bool fits = (request.verb == "list" && words <= 1) ||
                    (request.verb == "get" && words == 2) ||
                    (request.verb == "set" && words == 3) ||
                    (request.verb == "delete" && (words == 1 || words == 2));
  if (!fits) return UsageError(kSettingsUsage);
  const std::u16string key =
      vnset::NormalizeKey(words == 0 ? u"" : winplat::Utf8ToWide(request.words[0]));
  if (key.empty() && request.verb != "list") return UsageError(kSettingsUsage);

  const std::shared_ptr<SettingsStore> store = SettingsStore::OpenMachineStore();
  if (!store) return Failed("opening the settings store", VN_E_FAIL);
  if (request.verb == "list") return List(*store, key);
  if (request.verb == "get") return Get(*store, key, request.words[1]);
  if (request.verb == "set") return Set(*store, key, request);
  return Delete(*store, key, request);
}

}  // namespace vnhost

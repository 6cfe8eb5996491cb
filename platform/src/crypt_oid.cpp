// Default OID function lists over the registry.
#include "winplat/crypt_oid.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "registry_edit.h"
#include "winplat/lasterror.h"
#include "winplat/registry.h"
#include "winplat/text.h"

using winplat::registry::StoredValue;

namespace {

constexpr char16_t kDllValue[] = u"Dll";

struct FunctionSet {
  std::string name;
};

// Function sets live as long as the process, as their handles do.
class FunctionSets {
 public:
  FunctionSet* Find(const char* name) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& set : sets_) {
      if (set.name == name) return &set;
    }
    sets_.push_back({name});
    return &sets_.back();
  }

  bool Contains(const void* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(sets_.begin(), sets_.end(),
                       [&](const FunctionSet& set) { return &set == handle; });
  }

 private:
  std::mutex mutex_;
  std::list<FunctionSet> sets_;  // a list keeps every element's address
};

FunctionSets& Sets() {
  static FunctionSets sets;
  return sets;
}

std::u16string DefaultKey(DWORD encodingType, const std::string& funcName) {
  return u"Software\\Microsoft\\Cryptography\\OID\\EncodingType " +
         winplat::Utf8ToWide(std::to_string(encodingType & 0xFFFF)) + u"\\" +
         winplat::Utf8ToWide(funcName) + u"\\DEFAULT";
}

// The entries of a multi-string up to its first empty one (or its end).
std::vector<std::u16string> ParseList(const std::vector<uint8_t>& data) {
  std::u16string units(data.size() / sizeof(WCHAR), u'\0');
  if (!units.empty()) std::memcpy(units.data(), data.data(), units.size() * sizeof(WCHAR));
  std::vector<std::u16string> entries;
  size_t start = 0;
  while (start < units.size()) {
    size_t end = units.find(u'\0', start);
    if (end == std::u16string::npos) end = units.size();
    if (end == start) break;
    entries.push_back(units.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

// Each entry with its terminator, then the closing empty string.
std::u16string JoinList(const std::vector<std::u16string>& entries) {
  std::u16string joined;
  for (const auto& entry : entries) {
    joined += entry;
    joined += u'\0';
  }
  joined += u'\0';
  return joined;
}

StoredValue ListValue(const std::vector<std::u16string>& entries) {
  const std::u16string joined = JoinList(entries);
  const auto* bytes = reinterpret_cast<const uint8_t*>(joined.data());
  return {kDllValue, REG_MULTI_SZ,
          std::vector<uint8_t>(bytes, bytes + joined.size() * sizeof(WCHAR))};
}

std::vector<std::u16string>::iterator FindEntry(std::vector<std::u16string>& entries,
                                                std::u16string_view dll) {
  return std::find_if(entries.begin(), entries.end(), [&](const std::u16string& entry) {
    return winplat::EqualsNoCase(entry, dll);
  });
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

HCRYPTOIDFUNCSET CryptInitOIDFunctionSet(const char* funcName, DWORD /*flags*/) {
  if (!funcName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Sets().Find(funcName);
}

BOOL CryptGetDefaultOIDDllList(HCRYPTOIDFUNCSET funcSet, DWORD encodingType,
                               WCHAR* dllList, DWORD* dllListLength) {
  if (!dllListLength || !Sets().Contains(funcSet)) return Fail(ERROR_INVALID_PARAMETER);
  const auto& name = static_cast<const FunctionSet*>(funcSet)->name;
  DWORD type = 0;
  std::vector<uint8_t> data;
  const DWORD result = winplat::registry::ReadValue(
      HKEY_LOCAL_MACHINE, DefaultKey(encodingType, name), kDllValue, &type, &data);
  if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) return Fail(result);
  const auto entries = ParseList(data);
  const std::u16string list = entries.empty() ? std::u16string() : JoinList(entries);
  const auto needed = static_cast<DWORD>(list.size());
  if (dllList && *dllListLength < needed) {
    *dllListLength = needed;
    return Fail(ERROR_MORE_DATA);
  }
  if (dllList && needed > 0) std::memcpy(dllList, list.data(), needed * sizeof(WCHAR));
  *dllListLength = needed;
  return TRUE;
}

BOOL CryptRegisterDefaultOIDFunction(DWORD encodingType, const char* funcName, DWORD index,
                                     const WCHAR* dll) {
  // An empty path would end the list where it stands.
  if (!funcName || !dll || !*dll) return Fail(ERROR_INVALID_PARAMETER);
  const std::u16string_view path(dll);
  const DWORD result = winplat::registry::EditValue(
      HKEY_LOCAL_MACHINE, DefaultKey(encodingType, funcName), kDllValue,
      [&](std::optional<StoredValue>& value) -> DWORD {
        auto entries = value ? ParseList(value->data) : std::vector<std::u16string>();
        if (FindEntry(entries, path) != entries.end()) return ERROR_FILE_EXISTS;
        const size_t position = std::min<size_t>(index, entries.size());
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(position),
                       std::u16string(path));
        value = ListValue(entries);
        return ERROR_SUCCESS;
      });
  return result == ERROR_SUCCESS ? TRUE : Fail(result);
}

BOOL CryptUnregisterDefaultOIDFunction(DWORD encodingType, const char* funcName,
                                       const WCHAR* dll) {
  if (!funcName || !dll) return Fail(ERROR_INVALID_PARAMETER);
  const std::u16string_view path(dll);
  const DWORD result = winplat::registry::EditValue(
      HKEY_LOCAL_MACHINE, DefaultKey(encodingType, funcName), kDllValue,
      [&](std::optional<StoredValue>& value) -> DWORD {
        auto entries = value ? ParseList(value->data) : std::vector<std::u16string>();
        auto found = FindEntry(entries, path);
        if (found == entries.end()) return ERROR_FILE_NOT_FOUND;
        entries.erase(found);
        // The last entry gone, the value goes too, so the list reads as unregistered.
        if (entries.empty()) {
          value.reset();
        } else {
          value = ListValue(entries);
        }
        return ERROR_SUCCESS;
      });
  return result == ERROR_SUCCESS ? TRUE : Fail(result);
}

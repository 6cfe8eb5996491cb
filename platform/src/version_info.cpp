// File version information from the version resource of a resource module.
//
// The block that GetFileVersionInfoW writes (little-endian, 2-byte aligned):
//   u32 total bytes, u32 kBlockMagic, u16 pair count, u16 string count,
//   the pairs (u16 language, u16 code page each),
//   the strings (u16 key length, u16 value length, both counting the terminator, then
//   the key and the value as terminated UTF-16).
#include "winplat/version.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal.h"
#include "winplat/format.h"
#include "winplat/lasterror.h"
#include "winplat/modules.h"
#include "winplat/resources.h"
#include "winplat/text.h"

namespace {

constexpr uint32_t kBlockMagic = 0x49564E56;  // "VNVI"
constexpr size_t kHeaderBytes = 12;
// Longest key or value, in UTF-16 code units with the terminator.
constexpr size_t kMaxTextUnits = 0x7FFF;

struct VersionInfo {
  std::vector<std::pair<uint16_t, uint16_t>> translations;
  std::vector<std::pair<std::u16string, std::u16string>> strings;

  size_t BlockBytes() const {
    size_t bytes = kHeaderBytes + 4 * translations.size();
    for (const auto& entry : strings) bytes += 4 + 2 * (entry.first.size() + entry.second.size() + 2);
    return bytes;
  }
};

std::optional<uint16_t> ParseHexWord(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  uint16_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = static_cast<uint16_t>(value * 16 + digit);
  }
  return value;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// "LLLL CCCC[, LLLL CCCC...]".
bool ParseTranslations(std::string_view text, VersionInfo& info) {
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view pair = Trim(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    const size_t space = pair.find(' ');
    if (space == std::string_view::npos) return false;
    const std::optional<uint16_t> language = ParseHexWord(pair.substr(0, space));
    const std::optional<uint16_t> codePage = ParseHexWord(Trim(pair.substr(space + 1)));
    if (!language || !codePage) return false;
    info.translations.emplace_back(*language, *codePage);
  }
  return !info.translations.empty();
}

bool IsKey(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// The "Key=Value" lines of a version resource; none when any line breaks the form.
std::optional<VersionInfo> ParseVersionText(const uint8_t* data, size_t size) {
  VersionInfo info;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty()) continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (!IsKey(key)) return std::nullopt;
    if (key == "Translation") {
      if (!info.translations.empty() || !ParseTranslations(value, info)) return std::nullopt;
      continue;
    }
    std::u16string wideValue;
    if (!winplat::StrictUtf8ToWide(value, &wideValue) || wideValue.size() >= kMaxTextUnits ||
        key.size() >= kMaxTextUnits) {
      return std::nullopt;
    }
    info.strings.emplace_back(winplat::Utf8ToWide(key), std::move(wideValue));
  }
  if (info.translations.empty()) info.translations.emplace_back(0x0409, 0x04B0);
  if (info.translations.size() > 0xFFFF || info.strings.size() > 0xFFFF) return std::nullopt;
  return info;
}

// The version information of `path`; none with the last error set.
std::optional<VersionInfo> ReadVersionInfo(const WCHAR* path) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  const HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return std::nullopt;
  std::optional<VersionInfo> info;
  const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION);
  if (resource != nullptr) {
    const HGLOBAL data = LoadResource(module, resource);
    info = ParseVersionText(static_cast<const uint8_t*>(LockResource(data)),
                            SizeofResource(module, resource));
    if (!info) SetLastError(ERROR_INVALID_DATA);
  } else if (GetLastError() != ERROR_RESOURCE_TYPE_NOT_FOUND) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  }
  FreeLibrary(module);
  return info;
}

void Put16(uint8_t*& out, uint16_t value) {
  std::memcpy(out, &value, 2);
  out += 2;
}

void PutText(uint8_t*& out, const std::u16string& text) {
  std::memcpy(out, text.c_str(), 2 * (text.size() + 1));
  out += 2 * (text.size() + 1);
}

uint16_t Get16(const uint8_t* at) {
  uint16_t value;
  std::memcpy(&value, at, 2);
  return value;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(const WCHAR* path, DWORD* handle) {
  if (handle != nullptr) *handle = 0;
  const std::optional<VersionInfo> info = ReadVersionInfo(path);
  return info ? static_cast<DWORD>(info->BlockBytes()) : 0;
}

BOOL GetFileVersionInfoW(const WCHAR* path, DWORD, DWORD size, void* data) {
  using winplat::internal::FailWith;
  if (data == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  const std::optional<VersionInfo> info = ReadVersionInfo(path);
  if (!info) return FALSE;
  const size_t bytes = info->BlockBytes();
  if (bytes > size) return FailWith(ERROR_INSUFFICIENT_BUFFER);
  uint8_t* out = static_cast<uint8_t*>(data);
  const uint32_t header[2] = {static_cast<uint32_t>(bytes), kBlockMagic};
  std::memcpy(out, header, sizeof header);
  out += sizeof header;
  Put16(out, static_cast<uint16_t>(info->translations.size()));
  Put16(out, static_cast<uint16_t>(info->strings.size()));
  for (const auto& pair : info->translations) {
    Put16(out, pair.first);
    Put16(out, pair.second);
  }
  for (const auto& entry : info->strings) {
    Put16(out, static_cast<uint16_t>(entry.first.size() + 1));
    Put16(out, static_cast<uint16_t>(entry.second.size() + 1));
    PutText(out, entry.first);
    PutText(out, entry.second);
  }
  return TRUE;
}

BOOL VerQueryValueW(const void* block, const WCHAR* subBlock, void** value, UINT* length) {
  if (block == nullptr || subBlock == nullptr || value == nullptr || length == nullptr) {
    return FALSE;
  }
  const uint8_t* base = static_cast<const uint8_t*>(block);
  uint32_t header[2];
  std::memcpy(header, base, sizeof header);
  if (header[1] != kBlockMagic || header[0] < kHeaderBytes) return FALSE;
  const size_t total = header[0];
  const size_t pairs = Get16(base + 8);
  const size_t strings = Get16(base + 10);
  if (kHeaderBytes + 4 * pairs > total) return FALSE;
  const std::u16string_view query(subBlock, winplat::WideLength(subBlock));
  if (winplat::EqualsNoCase(query, u"\\VarFileInfo\\Translation")) {
    *value = const_cast<uint8_t*>(base + kHeaderBytes);
    *length = static_cast<UINT>(4 * pairs);
    return pairs > 0;
  }
  constexpr std::u16string_view kStrings = u"\\StringFileInfo\\";
  if (!winplat::StartsWithNoCase(query, kStrings)) return FALSE;
  const std::u16string_view rest = query.substr(kStrings.size());
  const size_t slash = rest.find(u'\\');
  if (slash == std::u16string_view::npos) return FALSE;
  const std::u16string_view pairName = rest.substr(0, slash);
  const std::u16string_view key = rest.substr(slash + 1);
  bool listed = false;
  for (size_t index = 0; index < pairs && !listed; ++index) {
    const uint8_t* pair = base + kHeaderBytes + 4 * index;
    listed = winplat::EqualsNoCase(pairName, winplat::FormatW(u"%04X%04X", Get16(pair),
                                                               Get16(pair + 2)));
  }
  if (!listed) return FALSE;
  size_t offset = kHeaderBytes + 4 * pairs;
  for (size_t index = 0; index < strings; ++index) {
    if (offset + 4 > total) return FALSE;
    const size_t keyUnits = Get16(base + offset);
    const size_t valueUnits = Get16(base + offset + 2);
    const size_t next = offset + 4 + 2 * (keyUnits + valueUnits);
    if (keyUnits == 0 || valueUnits == 0 || next > total) return FALSE;
    const WCHAR* entryKey = reinterpret_cast<const WCHAR*>(base + offset + 4);
    if (winplat::EqualsNoCase(key, std::u16string_view(entryKey, keyUnits - 1))) {
      *value = const_cast<WCHAR*>(entryKey + keyUnits);
      *length = static_cast<UINT>(valueUnits);
      return TRUE;
    }
    offset = next;
  }
  return FALSE;
}

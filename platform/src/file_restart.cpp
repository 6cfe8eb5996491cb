#include "file_restart.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "registry_edit.h"
#include "winplat/registry.h"
#include "winplat/text.h"

namespace winplat {
namespace {

constexpr char16_t kSessionManagerKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr char16_t kPendingValue[] = u"PendingFileRenameOperations";
// Windows keeps the paths in their native form, which starts with this prefix.
constexpr char16_t kNativePrefix[] = u"\\??\\";

std::u16string NativePath(std::u16string_view path) {
  const std::filesystem::path given(WideToUtf8(path));
  std::error_code error;
  const auto absolute = std::filesystem::absolute(given, error);
  return kNativePrefix + Utf8ToWide((error ? given : absolute).string());
}

}  // namespace

DWORD ScheduleMoveAtRestart(std::u16string_view from, std::u16string_view to) {
  if (from.empty()) return ERROR_INVALID_PARAMETER;
  std::u16string pair = NativePath(from) + u'\0';
  if (!to.empty()) pair += NativePath(to);
  pair += u'\0';
  return registry::EditValue(
      HKEY_LOCAL_MACHINE, kSessionManagerKey, kPendingValue,
      [&](std::optional<registry::StoredValue>& value) -> DWORD {
        // The entries so far without the closing empty string, whole characters only.
        std::u16string entries;
        if (value) {
          entries.resize(value->data.size() / sizeof(WCHAR));
          if (!entries.empty()) {
            std::memcpy(entries.data(), value->data.data(), entries.size() * sizeof(WCHAR));
          }
          if (!entries.empty() && entries.back() == u'\0') entries.pop_back();
          if (!entries.empty() && entries.back() != u'\0') entries += u'\0';
        }
        entries += pair;
        entries += u'\0';
        const auto* bytes = reinterpret_cast<const uint8_t*>(entries.data());
        value = registry::StoredValue{
            kPendingValue, REG_MULTI_SZ,
            std::vector<uint8_t>(bytes, bytes + entries.size() * sizeof(WCHAR))};
        return ERROR_SUCCESS;
      });
}

}  // namespace winplat

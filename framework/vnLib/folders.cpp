// The framework's folders, file removal, the product's registry root, the isolation silo,
// localized resource files and the operating-system version switch.
#include <mutex>
#include <optional>
#include <string>

#include "framework/vnLib/configuration.h"
#include "framework/vnLib/operations.h"
#include "winplat/files.h"
#include "winplat/format.h"
#include "winplat/lasterror.h"
#include "winplat/locale.h"
#include "winplat/modules.h"
#include "winplat/paths.h"

namespace vnLib::core::impl {
namespace {

// The language whose folder is searched when the user's has no localized file.
constexpr WORD kEnglish = 1033;

std::mutex isolationLock;
std::u16string isolationKey;  // guarded by isolationLock

// The full path of a loaded module (null: the executable).
std::optional<std::u16string> ModulePath(HMODULE module) {
  std::u16string path(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::optional<std::u16string> ModuleFolder(HMODULE module) {
  std::optional<std::u16string> path = ModulePath(module);
  if (!path) return std::nullopt;
  return winplat::PathParent(*path);
}

// This module's own handle.
HMODULE CoreModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<const WCHAR*>(&CoreModule), &module);
  return module;
}

// Stores `value` in *out when there is one.
BOOL Answer(std::optional<std::u16string> value, std::u16string* out) {
  if (!value) return FALSE;
  *out = std::move(*value);
  return TRUE;
}

bool FileExists(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

BOOL GetFrameworkDirectory(std::u16string* folder) noexcept {
  if (folder == nullptr) return FALSE;
  return NoThrow(FALSE, [&] {
    std::optional<std::u16string> configured = ConfigFolder(u"FrameworkDirectory");
    return Answer(configured ? configured : ModuleFolder(CoreModule()), folder);
  });
}

BOOL GetModuleDirectory(HMODULE module, std::u16string* folder) noexcept {
  if (folder == nullptr) return FALSE;
  return NoThrow(FALSE, [&] { return Answer(ModuleFolder(module), folder); });
}

BOOL GetSharedDirectory(std::u16string* folder) noexcept {
  if (folder == nullptr) return FALSE;
  return NoThrow(FALSE, [&] { return Answer(ConfigFolder(u"SharedDirectory"), folder); });
}

BOOL RemoveFile(const char16_t* path, DWORD flags) noexcept {
  if (path == nullptr) return FALSE;
  if ((flags & 1) != 0) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    }
  }
  return DeleteFileW(path);
}

BOOL GetRegistryRoot(std::u16string* root) noexcept {
  if (root == nullptr) return FALSE;
  return NoThrow(FALSE, [&] {
    std::optional<std::u16string> value = ConfigValue(u"RegistryRoot");
    return value && !value->empty() ? Answer(std::move(value), root) : FALSE;
  });
}

BOOL GetSiloId(std::u16string* silo) noexcept {
  if (silo == nullptr) return FALSE;
  return NoThrow(FALSE, [&] {
    {
      std::lock_guard<std::mutex> hold(isolationLock);
      if (!isolationKey.empty()) {
        *silo = isolationKey.substr(isolationKey.rfind(u'\\') + 1);
        return TRUE;
      }
    }
    *silo = ConfigValue(u"SiloId").value_or(u"");
    return TRUE;
  });
}

BOOL SetIsolationKey(const char16_t* key) noexcept {
  if (key == nullptr) return FALSE;
  return NoThrow(FALSE, [&] {
    std::lock_guard<std::mutex> hold(isolationLock);
    isolationKey = key;
    return TRUE;
  });
}

BOOL FindMUIResourceFile(const char16_t* folder, const char16_t* fileName, std::u16string* path,
                         WORD* languageId) noexcept {
  if (folder == nullptr || fileName == nullptr || path == nullptr || languageId == nullptr) {
    return FALSE;
  }
  return NoThrow(FALSE, [&] {
    // The user's language first, then English, then the file outside any language folder.
    for (const WORD language : {GetUserDefaultUILanguage(), kEnglish}) {
      const std::u16string localized = winplat::PathJoin(
          winplat::PathJoin(folder, winplat::FormatW(u"%u", language)), fileName);
      if (FileExists(localized)) {
        *path = localized;
        *languageId = language;
        return TRUE;
      }
    }
    const std::u16string plain = winplat::PathJoin(folder, fileName);
    if (!FileExists(plain)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    *path = plain;
    *languageId = 0;
    return TRUE;
  });
}

BOOL IsVistaOrLater() noexcept {
  return NoThrow(TRUE, [] { return ConfigSwitchOn(u"VistaOrLater") ? TRUE : FALSE; });
}

}  // namespace vnLib::core::impl

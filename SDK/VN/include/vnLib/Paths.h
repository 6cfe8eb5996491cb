// Folders and paths of the framework: the path macros ("%INSTALLDIR%", "%APPDATA%",
// "%QTADataDir%", "%WEBPROTECTIONDEFS%", "%INSTALLCACHEDIR%", "%MUIDIR%") and the
// framework, module and shared folders, all without a trailing separator; joining of
// path parts; the product's registry root and the isolation silo. Folders come from the
// core module's configuration of the current machine root. Any thread may call.
#pragma once

#include <cstdint>
#include <string>

#include "winplat/types.h"

namespace vnLib {

// Flag of RemoveFile: a read-only file is made writable and removed as well.
inline constexpr uint32_t kRemoveReadOnly = 1;

// Replaces every path macro in `text` with its folder; false (nothing stored) when a
// macro is unknown or its folder is not configured.
bool ExpandPathMacros(const char16_t* text, std::u16string& expanded);
// Appends `part` to `path` with one separator: '/' when `path` holds a '/' (a file path,
// whose part then has its '\' turned into '/'), else '\' (a registry path).
bool AppendPathPart(std::u16string& path, const char16_t* part);
// Copies `text` with its terminator into `buffer` of *bytes bytes. When the buffer is
// null or too small: false, and *bytes = the bytes needed (terminator included).
bool CopyToBuffer(const char16_t* text, char16_t* buffer, uint32_t* bytes);
// The framework's installation folder (that of the core module and its siblings).
bool GetFrameworkDirectory(std::u16string& folder);
// The folder of the loaded module `module`.
bool GetModuleDirectory(HMODULE module, std::u16string& folder);
// The folder that the framework's products share.
bool GetSharedDirectory(std::u16string& folder);
// Removes a file; `flags` may hold kRemoveReadOnly.
bool RemoveFile(const char16_t* path, uint32_t flags);
// The product's registry root under HKEY_LOCAL_MACHINE; false when none is configured.
bool GetRegistryRoot(std::u16string& root);
// The framework's silo identifier ("{...}"), empty when the framework is not isolated.
bool GetSiloId(std::u16string& silo);
// Records the isolation key ("<hive>\<silo>") the framework was loaded with.
bool SetIsolationKey(const char16_t* key);
// Finds the localized file `fileName` under `folder`: "<folder>/<language>/<file>" for the
// user's UI language, else for 1033 (English), else "<folder>/<file>" (language 0).
bool FindMUIResourceFile(const char16_t* folder, const char16_t* fileName, std::u16string& path,
                         uint16_t& languageId);

}  // namespace vnLib

namespace vnTal {

// The path provider of the framework's installation folder.
class CVNPathProvider {
 public:
  // Copies the folder into `buffer` of *bytes bytes under CopyToBuffer's size rule.
  static bool GetPath(char16_t* buffer, uint32_t* bytes);
};

}  // namespace vnTal

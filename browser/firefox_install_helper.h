// CFirefoxInstallHelper keeps the product's Firefox extension in place for every Firefox
// install on the machine. The extension lives in one folder, "<%APPDATA%>/<sub path>";
// each install learns of it through a proxy file in its "extensions" folder, named by the
// extension ID and holding the extension folder's path. The helper finds the installs
// through the registry (HKLM "SOFTWARE\Mozilla\Mozilla Firefox" and
// "SOFTWARE\Mozilla\Shiretoko"), copies the Firefox component from "%INSTALLDIR%", writes
// the extension's files from templates of resource modules, writes and removes proxy
// files, and compares product versions. Only the browser-integration thread uses an
// object; `lock_` (re-entrant) guards the cached folders, the install lists and the
// template module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vnLib/CriticalSection.h"
#include "winplat/types.h"

namespace qt {
class IStringCollection;
}
namespace vnLib {
class CRegistryKey;
}

class CFirefoxInstallHelper {
 public:
  CFirefoxInstallHelper() = default;
  // Frees the template module.
  virtual ~CFirefoxInstallHelper();
  CFirefoxInstallHelper(const CFirefoxInstallHelper&) = delete;
  CFirefoxInstallHelper& operator=(const CFirefoxInstallHelper&) = delete;

  // The expanded "%INSTALLDIR%" and "%APPDATA%", kept once known; E_FAIL when the macro
  // cannot be expanded.
  virtual HRESULT GetInstallDir(std::u16string* folder);
  virtual HRESULT GetAppDataDir(std::u16string* folder);
  // Names the extension folder "<%APPDATA%>/<sub>".
  virtual HRESULT SetSubPath(const WCHAR* sub);
  // The extension folder, or only its name; E_FAIL before SetSubPath.
  virtual HRESULT GetExtensionDir(std::u16string* folder, bool subPathOnly);
  // The first install that had a proxy file at the last InstallProxyFiles and is listed no
  // more: S_OK; S_FALSE when both lists are empty; E_FAIL when none vanished.
  virtual HRESULT GetVanishedInstall(std::u16string* folder);
  // The installs as last read, as a string collection with one reference for the caller.
  virtual HRESULT GetInstalls(qt::IStringCollection** installs);
  // A DWORD or string value of the product's "Browser Framework" key (or its `subkey`).
  virtual HRESULT GetProductDword(const WCHAR* name, const WCHAR* subkey, uint32_t* value);
  virtual HRESULT GetProductString(const WCHAR* name, const WCHAR* subkey, std::u16string* text);
  // The installs (read again) that hold "firefox.exe".
  virtual uint32_t GetInstallCount();
  // True when the shipped `file` should replace its copy in the extension's `subFolder`.
  virtual bool IsNewer(const WCHAR* file, const WCHAR* subFolder);
  // Copies component `file` from the install folder into the extension's `subFolder`.
  virtual HRESULT CopyPluginFile(const WCHAR* file, const WCHAR* subFolder, bool overwrite);
  // CopyPluginFile for each of the ";"-separated files, until one fails.
  virtual HRESULT CopyPluginFiles(const WCHAR* files, const WCHAR* subFolder, bool overwrite);
  // Writes template `name` (RT_HTML) of `module` to `target` in the extension folder, with
  // its tokens filled in; the five numbers name string resources for "%s1" to "%s5".
  virtual HRESULT WriteTemplateFile(const WCHAR* module, const WCHAR* name, const WCHAR* target,
                                    UINT string1, UINT string2, UINT string3, UINT string4,
                                    UINT string5);
  // Writes a proxy file into every install that has none: S_OK when one was written,
  // S_FALSE when every install had one, or the failure that stopped the walk.
  virtual HRESULT InstallProxyFiles(const WCHAR* extensionId);
  // Removes the proxy file of every install found now.
  virtual HRESULT RemoveProxyFiles(const WCHAR* extensionId);
  // Removes the proxy file of one install.
  virtual HRESULT RemoveProxyFile(const WCHAR* installFolder, const WCHAR* extensionId);
  // Removes every proxy file and the extension folder with its content.
  virtual HRESULT Uninstall(const WCHAR* extensionId);
  // Frees the template module.
  virtual void UnloadTemplateModule();

  // Reads the installs listed under HKLM `keyPath`, after emptying the list when `clear`.
  HRESULT ReadInstalls(const WCHAR* keyPath, bool clear);
  // Deletes a file, or schedules its deletion at the next start when it is in use.
  HRESULT DeleteOrScheduleFile(const WCHAR* path);
  // Creates the folders of `relativePath` in the extension folder (all of it, or all but
  // its file name when `isFilePath`).
  HRESULT CreateExtensionFolders(const WCHAR* relativePath, bool isFilePath);
  // The ProductVersion of a file's version information.
  HRESULT GetProductVersion(const WCHAR* path, std::u16string* version);
  // Loads the template module unless one is loaded.
  HRESULT LoadTemplateModule(const WCHAR* path);
  // The data of RT_HTML resource `name` of the template module.
  HRESULT FindTemplate(const WCHAR* name, const uint8_t** data, DWORD* size);

 private:
  // Opens the product's "Browser Framework" key (or its `subkey`) for reading.
  HRESULT OpenProductKey(const WCHAR* subkey, vnLib::CRegistryKey& key);
  // Reads both Mozilla keys.
  void ReadAllInstalls();
  // The expanded macro kept in `cache`.
  HRESULT ExpandedFolder(const char16_t* macro, std::u16string& cache, std::u16string* folder);
  // The protocol prefix of the templates, worked out once.
  const std::string& ProtocolPrefix();
  // The text of a template with its tokens filled in.
  std::string FillTemplate(const std::u16string& lowerName, std::string text, const UINT* strings);
  // `path` moved out of the way into the temporary folder.
  void MoveAside(const std::u16string& path, const char16_t* prefix);

  HMODULE templateModule_ = nullptr;
  std::u16string installDir_;
  std::u16string extensionDir_;
  std::u16string appDataDir_;
  std::u16string subPath_;
  std::string protocolPrefix_;
  std::vector<std::u16string> installs_;
  std::vector<std::u16string> proxyInstalls_;
  vnLib::CCriticalSection lock_;
};

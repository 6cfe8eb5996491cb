// CFirefoxInstallHelper: the extension folder's subfolders, the component's product
// version and its copy from the install folder.
#include <algorithm>
#include <new>
#include <vector>

#include "browser/firefox_install_helper.h"
#include "browser/template_text.h"
#include "frame/trace.h"
#include "winplat/files.h"
#include "winplat/format.h"
#include "winplat/lasterror.h"
#include "winplat/paths.h"
#include "winplat/version.h"

// {2D5912CC-3B6E-4551-A99E-696139368BA0}
VN_TRACE_UNIT(0x2D5912CC, 0x3B6E, 0x4551, 0xA9, 0x9E, 0x69, 0x61, 0x39, 0x36, 0x8B, 0xA0)

namespace {

bool Exists(const std::u16string& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

HRESULT FromLastError() { return HRESULT_FROM_WIN32(GetLastError()); }

bool InUse(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION; }

}  // namespace

HRESULT CFirefoxInstallHelper::CreateExtensionFolders(const WCHAR* relativePath, bool isFilePath) {
  if (relativePath == nullptr) return E_INVALIDARG;
  std::u16string folder;
  if (FAILED(GetExtensionDir(&folder, false)) || folder.empty()) return E_FAIL;
  // The extension folder first, then each level of the path (its file name excepted).
  CreateDirectoryW(folder.c_str(), nullptr);
  std::u16string_view rest(relativePath);
  if (isFilePath) {
    const size_t slash = rest.rfind(u'/');
    rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(0, slash);
  }
  while (!rest.empty()) {
    const size_t slash = rest.find(u'/');
    const std::u16string_view part = rest.substr(0, slash);
    rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
    if (part.empty()) continue;
    folder = winplat::PathJoin(folder, part);
    CreateDirectoryW(folder.c_str(), nullptr);
  }
  return Exists(folder) ? S_OK : E_FAIL;
}

HRESULT CFirefoxInstallHelper::GetProductVersion(const WCHAR* path, std::u16string* version) {
  VN_TRACE_INFO(10, path);
  if (version == nullptr) return E_POINTER;
  if (path == nullptr || !Exists(path)) {
    VN_TRACE_ERROR(11, path);
    return E_INVALIDARG;
  }
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (size == 0) {
    VN_TRACE_ERROR(12, path, GetLastError());
    return FromLastError();
  }
  std::vector<uint8_t> block;
  try {
    block.resize(size);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (!GetFileVersionInfoW(path, handle, size, block.data())) return E_FAIL;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length) ||
      length < 4) {
    return E_FAIL;
  }
  WORD pair[2];
  std::copy_n(static_cast<const uint8_t*>(value), sizeof pair, reinterpret_cast<uint8_t*>(pair));
  const std::u16string query = winplat::FormatW(u"\\StringFileInfo\\%04hX%04hX\\%s", pair[0],
                                                pair[1], u"ProductVersion");
  if (!VerQueryValueW(block.data(), query.c_str(), &value, &length)) return E_FAIL;
  try {
    *version = static_cast<const WCHAR*>(value);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

bool CFirefoxInstallHelper::IsNewer(const WCHAR* file, const WCHAR* subFolder) {
  VN_TRACE_INFO(13, file, subFolder);
  if (file == nullptr || subFolder == nullptr) {
    VN_TRACE_ERROR(14);
    return false;
  }
  std::u16string installDir;
  std::u16string extensionDir;
  if (FAILED(GetInstallDir(&installDir))) return false;
  const std::u16string source = winplat::PathJoin(installDir, file);
  if (!Exists(source)) {
    VN_TRACE_ERROR(15, source);
    return false;
  }
  if (FAILED(GetExtensionDir(&extensionDir, false))) {
    VN_TRACE_ERROR(16);
    return false;
  }
  const std::u16string target =
      winplat::PathJoin(winplat::PathJoin(extensionDir, subFolder), file);
  if (!Exists(target)) return true;
  std::u16string shipped;
  std::u16string copied;
  if (FAILED(GetProductVersion(source.c_str(), &shipped)) ||
      FAILED(GetProductVersion(target.c_str(), &copied))) {
    return true;
  }
  // Part by part as numbers, so that 1.10 follows 1.9.
  const bool newer = browser::CompareVersions(shipped, copied) > 0;
  VN_TRACE_INFO(17, newer ? u"Yes" : u"No");
  return newer;
}

void CFirefoxInstallHelper::MoveAside(const std::u16string& path, const char16_t* prefix) {
  WCHAR temporaryFolder[MAX_PATH];
  WCHAR name[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH, temporaryFolder);
  if (length == 0 || length >= MAX_PATH || GetTempFileNameW(temporaryFolder, prefix, 0, name) == 0) {
    return;
  }
  // The reserved name is freed, so that a folder can take it as well as a file.
  DeleteFileW(name);
  VN_TRACE_INFO(18, path, name);
  if (!MoveFileExW(path.c_str(), name, MOVEFILE_REPLACE_EXISTING)) {
    VN_TRACE_ERROR(19, path, GetLastError());
    return;
  }
  // A file still in use stays in the temporary folder.
  if ((GetFileAttributesW(name) & FILE_ATTRIBUTE_DIRECTORY) == 0) DeleteFileW(name);
}

HRESULT CFirefoxInstallHelper::CopyPluginFile(const WCHAR* file, const WCHAR* subFolder,
                                              bool overwrite) {
  VN_TRACE_INFO(20, file);
  if (file == nullptr || subFolder == nullptr) {
    VN_TRACE_ERROR(21);
    return E_INVALIDARG;
  }
  const HRESULT folders = CreateExtensionFolders(subFolder, false);
  if (FAILED(folders)) {
    VN_TRACE_ERROR(22, subFolder);
    return folders;
  }
  std::u16string extensionDir;
  std::u16string installDir;
  const HRESULT haveExtension = GetExtensionDir(&extensionDir, false);
  if (FAILED(haveExtension)) return haveExtension;
  const HRESULT haveInstall = GetInstallDir(&installDir);
  if (FAILED(haveInstall)) return haveInstall;
  const std::u16string folder = winplat::PathJoin(extensionDir, subFolder);
  const std::u16string target = winplat::PathJoin(folder, file);
  const std::u16string source = winplat::PathJoin(installDir, file);
  if (!overwrite && Exists(target)) return HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
  // The copy goes to a name beside the target and replaces it only once complete.
  WCHAR temporary[MAX_PATH];
  if (GetTempFileNameW(folder.c_str(), u"cp", 0, temporary) == 0) return FromLastError();
  DWORD error = CopyFileW(source.c_str(), temporary, FALSE) ? ERROR_SUCCESS : GetLastError();
  if (error == ERROR_SUCCESS && !MoveFileExW(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    error = GetLastError();
    if (InUse(error)) {
      MoveAside(target, u"qtFFPlgn");
      error = MoveFileExW(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING) ? ERROR_SUCCESS
                                                                                : GetLastError();
    }
  }
  if (error != ERROR_SUCCESS) {
    DeleteFileW(temporary);
    VN_TRACE_ERROR(23, source, target, error);
    return HRESULT_FROM_WIN32(error);
  }
  return S_OK;
}

HRESULT CFirefoxInstallHelper::CopyPluginFiles(const WCHAR* files, const WCHAR* subFolder,
                                               bool overwrite) {
  if (files == nullptr) return E_INVALIDARG;
  HRESULT result = S_OK;
  std::u16string_view rest(files);
  while (!rest.empty() && SUCCEEDED(result)) {
    const size_t semicolon = rest.find(u';');
    const std::u16string name(rest.substr(0, semicolon));
    rest = semicolon == std::u16string_view::npos ? std::u16string_view() : rest.substr(semicolon + 1);
    if (!name.empty()) result = CopyPluginFile(name.c_str(), subFolder, overwrite);
  }
  return result;
}

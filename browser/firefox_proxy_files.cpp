// CFirefoxInstallHelper: the proxy files that point each Firefox install to the
// extension folder, and their removal.
#include <exception>
#include <vector>

#include "browser/firefox_install_helper.h"
#include "browser/whole_file.h"
#include "frame/trace.h"
#include "winplat/files.h"
#include "winplat/lasterror.h"
#include "winplat/paths.h"
#include "winplat/text.h"

// {A9813FF5-F9B8-4D84-899B-B603B04A708D}
VN_TRACE_UNIT(0xA9813FF5, 0xF9B8, 0x4D84, 0x89, 0x9B, 0xB6, 0x03, 0xB0, 0x4A, 0x70, 0x8D)

namespace {

std::u16string ProxyPath(const std::u16string& install, const WCHAR* extensionId) {
  return winplat::PathJoin(winplat::PathJoin(install, u"extensions"), extensionId);
}

}  // namespace

HRESULT CFirefoxInstallHelper::InstallProxyFiles(const WCHAR* extensionId) {
  VN_TRACE_INFO(10);
  if (extensionId == nullptr) {
    VN_TRACE_ERROR(11);
    return E_INVALIDARG;
  }
  vnLib::CScopedLock hold(lock_);
  std::u16string extensionDir;
  const HRESULT haveFolder = GetExtensionDir(&extensionDir, false);
  if (FAILED(haveFolder)) return haveFolder;
  HRESULT result = S_FALSE;
  try {
    proxyInstalls_.clear();
    const std::string content = winplat::WideToUtf8(extensionDir);
    ReadAllInstalls();
    for (const std::u16string& install : installs_) {
      // Nothing is written through a link planted in an install folder.
      if (browser::IsLink(winplat::PathJoin(install, u"extensions"))) {
        VN_TRACE_ERROR(19, install);
        continue;
      }
      const std::u16string path = ProxyPath(install, extensionId);
      const DWORD attributes = GetFileAttributesW(path.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        VN_TRACE_INFO(12, path);
        if (!RemoveDirectoryW(path.c_str())) MoveAside(path, u"qtFFExt");
      }
      if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // Written whole and never over a file that appeared meanwhile.
        const DWORD error = browser::WriteWholeFile(path, content.data(), content.size(), false);
        result = error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
      }
      if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        proxyInstalls_.push_back(install);
      }
      if (FAILED(result)) {
        VN_TRACE_ERROR(13, path, result);
        break;
      }
    }
  } catch (const std::exception&) {
    return E_FAIL;
  }
  return result;
}

HRESULT CFirefoxInstallHelper::DeleteOrScheduleFile(const WCHAR* path) {
  VN_TRACE_INFO(14, path);
  if (path == nullptr) return E_INVALIDARG;
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return S_FALSE;
  if (DeleteFileW(path)) return S_OK;
  const DWORD error = GetLastError();
  VN_TRACE_WARNING(15, path, error);
  if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return E_FAIL;
  WCHAR shortPath[MAX_PATH - 1];
  const DWORD length = GetShortPathNameW(path, shortPath, MAX_PATH - 1);
  const bool scheduled = length > 0 && length < MAX_PATH - 1 &&
                         MoveFileExW(shortPath, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  VN_TRACE_INFO(16, path, scheduled);
  return scheduled ? S_OK : E_FAIL;
}

HRESULT CFirefoxInstallHelper::RemoveProxyFiles(const WCHAR* extensionId) {
  VN_TRACE_INFO(17);
  if (extensionId == nullptr) {
    VN_TRACE_ERROR(18);
    return E_INVALIDARG;
  }
  try {
    ReadAllInstalls();
    for (const std::u16string& install : installs_) {
      DeleteOrScheduleFile(ProxyPath(install, extensionId).c_str());
    }
  } catch (const std::exception&) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CFirefoxInstallHelper::RemoveProxyFile(const WCHAR* installFolder,
                                               const WCHAR* extensionId) {
  if (installFolder == nullptr || extensionId == nullptr) return E_INVALIDARG;
  vnLib::CScopedLock hold(lock_);
  for (auto entry = proxyInstalls_.begin(); entry != proxyInstalls_.end(); ++entry) {
    if (*entry == installFolder) {
      proxyInstalls_.erase(entry);
      break;
    }
  }
  return DeleteOrScheduleFile(ProxyPath(installFolder, extensionId).c_str());
}

HRESULT CFirefoxInstallHelper::Uninstall(const WCHAR* extensionId) {
  if (extensionId == nullptr) return E_INVALIDARG;
  vnLib::CScopedLock hold(lock_);
  try {
    ReadAllInstalls();
    for (const std::u16string& install : installs_) {
      DeleteOrScheduleFile(ProxyPath(install, extensionId).c_str());
    }
    if (!extensionDir_.empty() && extensionDir_.size() <= MAX_PATH) {
      // The shell takes a list of paths ended by a second zero.
      std::vector<WCHAR> from(extensionDir_.begin(), extensionDir_.end());
      from.resize(MAX_PATH + 1, u'\0');
      SHFILEOPSTRUCTW operation{};
      operation.wFunc = FO_DELETE;
      operation.pFrom = from.data();
      operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
      SHFileOperationW(&operation);
    }
  } catch (const std::exception&) {
    return E_FAIL;
  }
  return S_OK;
}

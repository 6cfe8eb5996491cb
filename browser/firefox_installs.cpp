// CFirefoxInstallHelper: its folders, the Firefox installs read from the registry, and
// the product's "Browser Framework" values.
#include <exception>
#include <new>

#include "browser/firefox_install_helper.h"
#include "browser/string_collection.h"
#include "frame/ref_ptr.h"
#include "frame/trace.h"
#include "vnLib/Paths.h"
#include "vnLib/RegistryKey.h"
#include "winplat/files.h"
#include "winplat/modules.h"
#include "winplat/paths.h"
#include "winplat/registry.h"

// {B8002411-3266-4F6C-BBED-B16922242EF1}
VN_TRACE_UNIT(0xB8002411, 0x3266, 0x4F6C, 0xBB, 0xED, 0xB1, 0x69, 0x22, 0x24, 0x2E, 0xF1)

namespace {

constexpr char16_t kFirefoxKey[] = u"SOFTWARE\\Mozilla\\Mozilla Firefox";
constexpr char16_t kShiretokoKey[] = u"SOFTWARE\\Mozilla\\Shiretoko";
constexpr char16_t kBrowserFramework[] = u"Browser Framework";
// Subkey names and install folders of this many characters or more are not read.
constexpr size_t kMaxNameChars = 260;
constexpr uint32_t kEnumerateAndQuery = 9;
constexpr uint32_t kReadWrite = 0x2001F;

bool Exists(const std::u16string& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The install folder of a "Install Directory" value, or empty when it is not used: only
// absolute folders that exist, without their trailing separators.
std::u16string InstallFolderOf(std::u16string folder) {
  if (folder.empty() || folder.size() >= kMaxNameChars || folder[0] != u'/') return {};
  while (folder.size() > 1 && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
  return Exists(folder) ? folder : std::u16string();
}

}  // namespace

CFirefoxInstallHelper::~CFirefoxInstallHelper() {
  if (templateModule_ != nullptr) FreeLibrary(templateModule_);
}

HRESULT CFirefoxInstallHelper::ExpandedFolder(const char16_t* macro, std::u16string& cache,
                                              std::u16string* folder) {
  if (folder == nullptr) return E_POINTER;
  vnLib::CScopedLock hold(lock_);
  try {
    if (cache.empty()) {
      std::u16string expanded;
      if (!vnLib::ExpandPathMacros(macro, expanded) || expanded.empty()) return E_FAIL;
      cache = std::move(expanded);
    }
    *folder = cache;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CFirefoxInstallHelper::GetInstallDir(std::u16string* folder) {
  return ExpandedFolder(u"%INSTALLDIR%", installDir_, folder);
}

HRESULT CFirefoxInstallHelper::GetAppDataDir(std::u16string* folder) {
  return ExpandedFolder(u"%APPDATA%", appDataDir_, folder);
}

HRESULT CFirefoxInstallHelper::SetSubPath(const WCHAR* sub) {
  if (sub == nullptr) return E_INVALIDARG;
  subPath_ = sub;
  std::u16string appData;
  if (FAILED(GetAppDataDir(&appData)) || appData.empty()) return E_FAIL;
  extensionDir_ = winplat::PathJoin(appData, sub);
  return S_OK;
}

HRESULT CFirefoxInstallHelper::GetExtensionDir(std::u16string* folder, bool subPathOnly) {
  if (folder == nullptr) return E_POINTER;
  if (extensionDir_.empty()) return E_FAIL;
  *folder = subPathOnly ? subPath_ : extensionDir_;
  return S_OK;
}

HRESULT CFirefoxInstallHelper::ReadInstalls(const WCHAR* keyPath, bool clear) {
  if (keyPath == nullptr) return E_INVALIDARG;
  vnLib::CScopedLock hold(lock_);
  try {
    if (clear) installs_.clear();
    vnLib::CRegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, keyPath, kEnumerateAndQuery, false)) {
      std::u16string name;
      for (uint32_t index = 0; key.EnumKey(index, name) == ERROR_SUCCESS; ++index) {
        if (name.size() >= kMaxNameChars) continue;
        vnLib::CRegistryKey main;
        std::u16string folder;
        const std::u16string mainPath = std::u16string(keyPath) + u"\\" + name + u"\\Main";
        if (main.Open(HKEY_LOCAL_MACHINE, mainPath.c_str(), kReadWrite, false) &&
            main.GetStringValue(u"Install Directory", folder)) {
          folder = InstallFolderOf(std::move(folder));
          if (!folder.empty()) installs_.push_back(std::move(folder));
        }
      }
    }
    return installs_.empty() ? S_FALSE : S_OK;
  } catch (const std::exception&) {
    return E_FAIL;
  }
}

void CFirefoxInstallHelper::ReadAllInstalls() {
  ReadInstalls(kFirefoxKey, true);
  ReadInstalls(kShiretokoKey, false);
}

uint32_t CFirefoxInstallHelper::GetInstallCount() {
  vnLib::CScopedLock hold(lock_);
  ReadAllInstalls();
  uint32_t count = 0;
  try {
    for (const std::u16string& folder : installs_) {
      if (Exists(winplat::PathJoin(folder, u"firefox.exe"))) ++count;
    }
  } catch (const std::exception&) {
  }
  return count;
}

HRESULT CFirefoxInstallHelper::GetVanishedInstall(std::u16string* folder) {
  if (folder == nullptr) return E_POINTER;
  vnLib::CScopedLock hold(lock_);
  ReadAllInstalls();
  if (installs_.empty() && proxyInstalls_.empty()) return S_FALSE;
  try {
    for (const std::u16string& proxied : proxyInstalls_) {
      bool listed = false;
      for (const std::u16string& install : installs_) listed = listed || install == proxied;
      if (!listed) {
        *folder = proxied;
        return S_OK;
      }
    }
  } catch (const std::exception&) {
  }
  return E_FAIL;
}

HRESULT CFirefoxInstallHelper::GetInstalls(qt::IStringCollection** installs) {
  if (installs == nullptr) return E_POINTER;
  *installs = nullptr;
  CRefPtr<qt::CStringCollectionImpl> collection;
  *collection.Receive() = qt::CStringCollectionImpl::Create();
  if (!collection) return E_OUTOFMEMORY;
  const HRESULT filled = qt::CStringCollectionImpl::Fill(*collection.Get(), installs_);
  if (FAILED(filled)) return filled;
  collection->AddRef();
  *installs = collection.Get();
  return S_OK;
}

HRESULT CFirefoxInstallHelper::OpenProductKey(const WCHAR* subkey, vnLib::CRegistryKey& key) {
  std::u16string path;
  if (!vnLib::GetRegistryRoot(path)) return E_FAIL;
  if (!vnLib::AppendPathPart(path, kBrowserFramework) ||
      (subkey != nullptr && !vnLib::AppendPathPart(path, subkey))) {
    return E_OUTOFMEMORY;
  }
  if (!key.Open(HKEY_LOCAL_MACHINE, path.c_str(), KEY_READ, false)) {
    VN_TRACE_ERROR(10, path);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CFirefoxInstallHelper::GetProductDword(const WCHAR* name, const WCHAR* subkey,
                                               uint32_t* value) {
  if (value == nullptr) return E_POINTER;
  *value = 0;
  if (name == nullptr) return E_INVALIDARG;
  vnLib::CRegistryKey key;
  const HRESULT opened = OpenProductKey(subkey, key);
  if (FAILED(opened)) return opened;
  if (!key.GetDwordValue(name, *value)) {
    VN_TRACE_ERROR(11, name);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CFirefoxInstallHelper::GetProductString(const WCHAR* name, const WCHAR* subkey,
                                                std::u16string* text) {
  if (text == nullptr) return E_POINTER;
  text->clear();
  if (name == nullptr) return E_INVALIDARG;
  vnLib::CRegistryKey key;
  const HRESULT opened = OpenProductKey(subkey, key);
  if (FAILED(opened)) return opened;
  if (!key.GetStringValue(name, *text)) {
    VN_TRACE_ERROR(12, name);
    return E_FAIL;
  }
  return S_OK;
}

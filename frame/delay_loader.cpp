#include "frame/delay_loader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <new>
#include <string>

#include "frame/isolation_profile.h"
#include "frame/this_module.h"
#include "vnLib/Paths.h"
#include "winplat/debug.h"
#include "winplat/files.h"
#include "winplat/lasterror.h"
#include "winplat/modules.h"
#include "winplat/paths.h"
#include "winplat/registry.h"
#include "winplat/text.h"

namespace vnTal {
namespace {

constexpr size_t kSiloChars = 40;
constexpr size_t kSiloLength = 38;
constexpr size_t kHiveChars = 100;
constexpr size_t kFrameworkRootBytes = 260;
constexpr char16_t kDefaultHive[] = u"Software\\Taldric\\Isolation";
constexpr char16_t kIsolationFileName[] = u"isolate.ini";
constexpr char16_t kVennelKey[] = u"Vennel";
constexpr char kFrameworkRootValue[] = "VNRoot";
constexpr char16_t kCoreModuleStem[] = u"vnLib";
constexpr char kModuleExtension[] = ".dll";
// Size limit of each part of a module name (folder, file name, extension), with its
// terminator. Paths here have no drive part.
constexpr size_t kNamePartBytes = 256;

// The silo and the hive found for this module; constant-initialised, so they are valid
// while the statics are built.
std::array<char16_t, kSiloChars> siloBuffer{};
std::array<char16_t, kHiveChars> hiveBuffer{};

class ScopedKey {
 public:
  ~ScopedKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  // Opens `subKey` of HKEY_LOCAL_MACHINE for reading: the Win32 result.
  LONG Open(const char16_t* subKey) {
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, KEY_READ, &key_);
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// True when only root or this process's user can change the file, so another user
// cannot plant settings that redirect the core module.
bool IsProtected(const std::u16string& file) {
  struct stat info;
  if (stat(winplat::NativePath(file).c_str(), &info) != 0) return false;
  const bool trustedOwner = info.st_uid == 0 || info.st_uid == geteuid();
  return trustedOwner && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The first isolate.ini in the folder of `modulePath` or one above it: 0 with its path,
// 2 when there is none, 1359 when a path is too long. A file others may change counts
// as none and ends the search.
DWORD FindIsolationFile(const std::u16string& modulePath, std::u16string* file) {
  std::u16string folder = modulePath;
  for (;;) {
    if (!PathRemoveFileSpecW(folder.data())) return ERROR_FILE_NOT_FOUND;
    folder.resize(winplat::WideLength(folder.c_str()));
    const std::u16string candidate = winplat::PathJoin(folder, kIsolationFileName);
    if (candidate.size() > MAX_PATH) return ERROR_INTERNAL_ERROR;
    if (GetFileAttributesW(candidate.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    if (!IsProtected(candidate)) return ERROR_FILE_NOT_FOUND;
    *file = candidate;
    return ERROR_SUCCESS;
  }
}

// The file name of `dllName` without folder and extension into *stem; false when a part
// of the name does not fit its buffer.
bool FileStem(const char* dllName, std::string* stem) {
  const std::string name = dllName;
  const size_t slash = name.find_last_of("/\\");
  const size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = name.rfind('.');
  const size_t extensionStart = dot == std::string::npos || dot < fileStart ? name.size() : dot;
  if (fileStart + 1 > kNamePartBytes || extensionStart - fileStart + 1 > kNamePartBytes ||
      name.size() - extensionStart + 1 > kNamePartBytes) {
    return false;
  }
  *stem = name.substr(fileStart, extensionStart - fileStart);
  return true;
}

}  // namespace

CDelayLoader::CDelayLoader()
    : previous_(InstallDelayLoadHooks({&NotifyHook, &FailureHook})),
      bound_(BindCoreModuleImports()) {
  if (!bound_ || hiveBuffer[0] == u'\0' || siloBuffer[0] == u'\0') return;
  // Hive and silo fit their buffers, so the key always fits.
  std::array<char16_t, MAX_PATH> key{};
  wcscpy_s(key.data(), key.size(), hiveBuffer.data());
  wcscat_s(key.data(), key.size(), u"\\");
  wcscat_s(key.data(), key.size(), siloBuffer.data());
  vnLib::SetIsolationKey(key.data());
}

CDelayLoader::~CDelayLoader() { InstallDelayLoadHooks(previous_); }

HMODULE CDelayLoader::NotifyHook(uint32_t notification, DelayLoadInfo* info) {
  if (notification != kDliNotePreLoadLibrary || info == nullptr || info->dllName == nullptr) {
    return nullptr;
  }
  try {
    return LoadFromFrameworkRoot(info->dllName);
  } catch (const std::bad_alloc&) {
    return nullptr;  // the ordinary search follows
  }
}

HMODULE CDelayLoader::LoadFromFrameworkRoot(const char* dllName) {
  std::string stem;
  if (!FileStem(dllName, &stem) ||
      !winplat::EqualsNoCase(winplat::Utf8ToWide(stem), kCoreModuleStem)) {
    return nullptr;
  }
  if (GetSilo() != ERROR_SUCCESS || GetRegistryHive() != ERROR_SUCCESS) return nullptr;
  std::array<char, kFrameworkRootBytes> root{};
  if (!GetFrameworkRoot(root.data())) return nullptr;
  std::string path = root.data();
  // A relative folder would be searched for; only an absolute one is used.
  if (path.empty() || path.front() != '/') return nullptr;
  if (path.size() + stem.size() + std::strlen(kModuleExtension) + 2 > kFrameworkRootBytes) {
    return nullptr;
  }
  if (path.back() != '/') path.push_back('/');
  path += stem + kModuleExtension;
  return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE CDelayLoader::FailureHook(uint32_t, DelayLoadInfo*) { return nullptr; }

DWORD CDelayLoader::GetSilo() {
  siloBuffer[0] = u'\0';
  std::u16string modulePath;
  std::u16string file;
  DWORD status = ThisModulePath(&modulePath);
  if (status == ERROR_SUCCESS) status = FindIsolationFile(modulePath, &file);
  if (status != ERROR_SUCCESS) return status;
  const DWORD length =
      GetIsolationProfileString(u"silo", u"", siloBuffer.data(), kSiloChars, file.c_str());
  if (length >= kSiloChars - 1) {
    siloBuffer[0] = u'\0';
    return ERROR_INSUFFICIENT_BUFFER;
  }
  if (IsValidSilo(siloBuffer.data())) return ERROR_SUCCESS;
  siloBuffer[0] = u'\0';
  return ERROR_INVALID_DATA;
}

bool CDelayLoader::IsValidSilo(std::u16string_view silo) {
  if (silo.size() != kSiloLength || silo.front() != u'{' || silo.back() != u'}') return false;
  for (size_t i = 1; i + 1 < kSiloLength; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    const char16_t c = silo[i];
    const bool hex =
        (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    if (dash ? c != u'-' : !hex) return false;
  }
  return true;
}

DWORD CDelayLoader::GetRegistryHive() {
  hiveBuffer[0] = u'\0';
  std::u16string modulePath;
  if (const DWORD status = ThisModulePath(&modulePath); status != ERROR_SUCCESS) {
    OutputDebugStringW(u"CDelayLoader::GetRegistryHive(): GetModuleFileName() failed");
    return status;
  }
  std::u16string file;
  if (const DWORD status = FindIsolationFile(modulePath, &file); status != ERROR_SUCCESS) {
    if (status == ERROR_INTERNAL_ERROR) {
      OutputDebugStringW(u"CDelayLoader::GetRegistryHive(): returning ERROR_INTERNAL_ERROR");
    }
    return status;
  }
  const DWORD length = GetIsolationProfileString(u"reghive", kDefaultHive, hiveBuffer.data(),
                                                 kHiveChars, file.c_str());
  if (length >= kHiveChars - 1) {
    hiveBuffer[0] = u'\0';
    OutputDebugStringW(u"CDelayLoader::GetRegistryHive(): returning ERROR_INSUFFICIENT_BUFFER");
    return ERROR_INSUFFICIENT_BUFFER;
  }
  ScopedKey key;
  switch (key.Open(hiveBuffer.data())) {
    case ERROR_SUCCESS:
      break;
    case ERROR_ACCESS_DENIED:
      OutputDebugStringW(
          u"CDelayLoader::GetRegistryHive(): RegOpenKeyEx() returned ERROR_ACCESS_DENIED");
      break;
    case ERROR_FILE_NOT_FOUND:
      OutputDebugStringW(
          u"CDelayLoader::GetRegistryHive(): RegOpenKeyEx() returned ERROR_FILE_NOT_FOUND");
      break;
    default:
      hiveBuffer[0] = u'\0';
      break;
  }
  return hiveBuffer[0] == u'\0' ? ERROR_INVALID_DATA : ERROR_SUCCESS;
}

bool CDelayLoader::GetFrameworkRoot(char* root) {
  std::u16string keyPath = hiveBuffer.data();
  keyPath.append(u"\\").append(siloBuffer.data()).append(u"\\").append(kVennelKey);
  if (keyPath.size() >= MAX_PATH) return false;
  ScopedKey key;
  if (key.Open(keyPath.c_str()) != ERROR_SUCCESS) return false;
  DWORD type = REG_NONE;
  DWORD bytes = kFrameworkRootBytes;
  const LONG read = RegQueryValueExA(key.get(), kFrameworkRootValue, nullptr, &type,
                                     reinterpret_cast<BYTE*>(root), &bytes);
  return read == ERROR_SUCCESS && type == REG_SZ && bytes > 0 &&
         std::memchr(root, '\0', bytes) != nullptr;
}

}  // namespace vnTal

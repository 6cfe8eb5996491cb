// COM classes found through the registry and made by their in-process servers.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "internal.h"
#include "winplat/com.h"
#include "winplat/guid.h"
#include "winplat/lasterror.h"
#include "winplat/modules.h"
#include "winplat/registry.h"
#include "winplat/text.h"

namespace {

constexpr char16_t kClassesKey[] = u"SOFTWARE\\Classes\\";

// The default value of HKLM\key as text; false when the key or a string value is missing.
bool ReadDefaultString(const std::u16string& key, std::u16string* text) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &opened) !=
      ERROR_SUCCESS) {
    return false;
  }
  DWORD type = REG_NONE;
  DWORD size = 0;
  LONG result = RegQueryValueExW(opened, nullptr, nullptr, &type, nullptr, &size);
  std::vector<WCHAR> buffer(size / sizeof(WCHAR) + 1, 0);
  if (result == ERROR_SUCCESS && type == REG_SZ) {
    result = RegQueryValueExW(opened, nullptr, nullptr, &type,
                              reinterpret_cast<BYTE*>(buffer.data()), &size);
  }
  RegCloseKey(opened);
  if (result != ERROR_SUCCESS || type != REG_SZ) return false;
  *text = std::u16string(buffer.data(), winplat::WideLength(buffer.data()));
  return true;
}

// The server modules loaded so far, by path. COM keeps in-process servers loaded for the
// life of the process, so each is loaded once and never freed.
class ServerModules {
 public:
  // The module at path, loaded on first use; null with the last error set on failure.
  HMODULE Load(const std::u16string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = modules_.find(path);
    if (found != modules_.end()) return found->second;
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, 0);
    if (module != nullptr) modules_.emplace(path, module);
    return module;
  }

 private:
  std::mutex mutex_;
  std::map<std::u16string, HMODULE> modules_;
};

ServerModules& Servers() {
  static winplat::internal::NoDestructor<ServerModules> servers;
  return servers.get();
}

}  // namespace

HRESULT CLSIDFromProgID(const WCHAR* progId, CLSID* clsid) {
  if (progId == nullptr || clsid == nullptr) return E_INVALIDARG;
  std::u16string text;
  if (!ReadDefaultString(kClassesKey + std::u16string(progId) + u"\\CLSID", &text) ||
      !winplat::ParseGuid(text, clsid)) {
    return CO_E_CLASSSTRING;
  }
  return S_OK;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  std::u16string path;
  if ((context & CLSCTX_INPROC_SERVER) == 0 ||
      !ReadDefaultString(kClassesKey + std::u16string(u"CLSID\\") + winplat::GuidToString(clsid) +
                             u"\\InprocServer32",
                         &path)) {
    return REGDB_E_CLASSNOTREG;
  }
  HMODULE server = Servers().Load(path);
  if (server == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  const auto getClassObject =
      reinterpret_cast<DllGetClassObjectProc>(GetProcAddress(server, kDllGetClassObjectName));
  if (getClassObject == nullptr) return CO_E_ERRORINDLL;
  winplat::ComPtr<IClassFactory> factory;
  const HRESULT result = getClassObject(clsid, IID_IClassFactory, factory.outVoid());
  if (FAILED(result)) return result;
  if (!factory) return E_UNEXPECTED;
  return factory->CreateInstance(outer, iid, out);
}

HRESULT OleRun(IUnknown* object) { return object == nullptr ? E_INVALIDARG : S_OK; }

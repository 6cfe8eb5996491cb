// The exports of capicom.dll: its class factory and its registration for the machine.
#include <string>

#include "com_object.h"
#include "signed_data.h"
#include "winplat/capicom.h"
#include "winplat/guid.h"
#include "winplat/modules.h"
#include "winplat/registry.h"

namespace capicom {
namespace {

// Hands out SignedData objects; the factory has no state of its own, so one instance can serve
// repeated CreateInstance calls.
class SignedDataFactory : public ComObject<IClassFactory, IID_IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    // Cleared first, so that the aggregation refusal also leaves a null pointer. A null out is
    // reported by MakeObject further down.
    if (out != nullptr) *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return MakeSignedData(iid, out);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

// Writes text as the default value of HKLM\key, creating the key.
LONG WriteDefaultString(const std::u16string& key, const std::u16string& text) {
  HKEY created = nullptr;
  LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                nullptr, &created, nullptr);
  if (result != ERROR_SUCCESS) return result;
  result = RegSetValueExW(created, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(created);
  return result;
}

// This module's own path.
std::u16string ModulePath() {
  HMODULE self = nullptr;
  // The address of a function in this module identifies the module, whatever name it was loaded
  // under. The reference count is left unchanged, so self must not be freed.
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<const WCHAR*>(&ModulePath), &self)) {
    return {};
  }
  WCHAR path[4096];
  const DWORD length = GetModuleFileNameW(self, path, sizeof path / sizeof path[0]);
  // A length that reaches the buffer size means the path was cut off; it counts as a failure, so
  // that a truncated path is never registered.
  return length == 0 || length >= sizeof path / sizeof path[0] ? std::u16string()
                                                               : std::u16string(path, length);
}

}  // namespace
}  // namespace capicom

extern "C" WINPLAT_API HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (clsid != CLSID_SignedData) return CLASS_E_CLASSNOTAVAILABLE;
  // MakeObject drops its own reference after QueryInterface, so an unsupported iid destroys the
  // new factory and returns E_NOINTERFACE.
  return capicom::MakeObject<capicom::SignedDataFactory>(iid, out);
}

// Registers "CAPICOM.SignedData" with this module as its in-process server.
extern "C" WINPLAT_API HRESULT DllRegisterServer() {
  const std::u16string path = capicom::ModulePath();
  if (path.empty()) return E_UNEXPECTED;
  const std::u16string classes = u"SOFTWARE\\Classes\\";
  const std::u16string clsid = winplat::GuidToString(CLSID_SignedData);
  // Two keys link up: the ProgID leads to the class id, and the class id leads to the module's
  // path. The second is written only if the first succeeded, and a failure there leaves the first
  // in place.
  LONG result = capicom::WriteDefaultString(classes + kSignedDataProgId + u"\\CLSID", clsid);
  if (result == ERROR_SUCCESS) {
    result = capicom::WriteDefaultString(classes + u"CLSID\\" + clsid + u"\\InprocServer32", path);
  }
  // ERROR_SUCCESS becomes S_OK here.
  return HRESULT_FROM_WIN32(static_cast<DWORD>(result));
}

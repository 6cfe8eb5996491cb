#include "framework/vnLib/managed_loader.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "framework/vnLib/configuration.h"
#include "framework/vnLib/operations.h"
#include "vnLib/ModuleExports.h"
#include "winplat/modules.h"
#include "winplat/text.h"

namespace vnLib::core::impl {
namespace {

std::mutex modulesLock;
// Modules opened so far by resolved path; never freed.
std::map<std::filesystem::path, HMODULE>& Modules() {
  static std::map<std::filesystem::path, HMODULE> modules;
  return modules;
}

// GetFactory of the module at `path`, opened now or before; a failure is a VNRESULT.
VNRESULT FindFactory(const char16_t* path, GetFactoryFunction* getFactory) {
  std::error_code error;
  const std::filesystem::path resolved =
      std::filesystem::canonical(winplat::WideToUtf8(path), error);
  if (error) return VN_E_FILE_NOT_FOUND;

  std::lock_guard<std::mutex> hold(modulesLock);
  auto found = Modules().find(resolved);
  if (found == Modules().end()) {
    HMODULE module = LoadLibraryExW(winplat::Utf8ToWide(resolved.string()).c_str(), nullptr, 0);
    if (module == nullptr) return VN_E_FILE_NOT_FOUND;
    if (GetProcAddress(module, kGetFactoryName) == nullptr ||
        GetProcAddress(module, kGetObjectCountName) == nullptr) {
      FreeLibrary(module);
      return VN_E_NO_EXPORTS;
    }
    found = Modules().emplace(resolved, module).first;
  }
  *getFactory =
      reinterpret_cast<GetFactoryFunction>(GetProcAddress(found->second, kGetFactoryName));
  return VN_OK;
}

}  // namespace

VNRESULT CManagedLoader::CreateObject(const char16_t* path, const _TALGUID* objectId,
                                      const _TALGUID* iid, uint32_t /*flags*/, void** out) {
  if (out == nullptr) return VN_E_INVALIDARG;
  *out = nullptr;
  if (path == nullptr || objectId == nullptr || iid == nullptr) return VN_E_INVALIDARG;
  if (path[0] != u'/') return VN_E_FILE_REJECTED;

  GetFactoryFunction getFactory = nullptr;
  const VNRESULT found = NoThrow(VN_E_OUTOFMEMORY, [&] { return FindFactory(path, &getFactory); });
  if (found < 0) return found;
  ITalFactory2* factory = nullptr;
  const VNRESULT made = getFactory(objectId, &factory);
  if (made < 0) return made;
  if (factory == nullptr) return VN_E_FAIL;
  const VNRESULT created = factory->CreateInstance(iid, out);
  factory->Release();
  return created;
}

IManagedLoader* GetManagedLoader() noexcept {
  if (!NoThrow(false, [] { return ConfigSwitchOn(u"ManagedLoader"); })) return nullptr;
  auto* loader = new (std::nothrow) CManagedLoader;
  if (loader != nullptr) loader->AddRef();
  return loader;
}

}  // namespace vnLib::core::impl

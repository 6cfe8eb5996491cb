#include "framework/vnLib/managed_loader.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "frame/ref_ptr.h"
#include "framework/vnLib/configuration.h"
#include "framework/vnLib/operations.h"
#include "vnLib/ModuleExports.h"
#include "vnVerifyTrust/IVerifyTrust.h"
#include "winplat/modules.h"
#include "winplat/text.h"

namespace vnLib::core::impl {
namespace {

using namespace vnVerifyTrust;

// Bit of CreateObject's flags: the module must pass the framework's trust check.
constexpr uint32_t kCheckTrust = 1;

std::mutex modulesLock;
// Modules opened so far by resolved path; never freed.
std::map<std::filesystem::path, HMODULE>& Modules() {
  static std::map<std::filesystem::path, HMODULE> modules;
  return modules;
}

// The resolved path of the existing file `path`, or nothing.
std::optional<std::filesystem::path> Resolve(const char16_t* path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(winplat::WideToUtf8(path), error);
  if (error) return std::nullopt;
  return resolved;
}

// GetFactory of the module at `resolved`, opened now or before; a failure is a VNRESULT.
VNRESULT FindFactory(const std::filesystem::path& resolved, GetFactoryFunction* getFactory) {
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

// Object `objectId` answering `iid` from the module at `resolved`.
VNRESULT CreateFromModule(const std::filesystem::path& resolved, const _TALGUID& objectId,
                          const _TALGUID& iid, void** out) {
  GetFactoryFunction getFactory = nullptr;
  const VNRESULT found = FindFactory(resolved, &getFactory);
  if (found < 0) return found;
  ITalFactory2* factory = nullptr;
  const VNRESULT made = getFactory(&objectId, &factory);
  if (made < 0) return made;
  if (factory == nullptr) return VN_E_FAIL;
  const VNRESULT created = factory->CreateInstance(&iid, out);
  factory->Release();
  return created;
}

// True only when the framework's trust verifier (vnVrTrst.dll of the framework folder)
// is ready and answers that the file at `resolved` is trusted; any other answer, or no
// verifier, refuses the file.
bool IsTrusted(const std::filesystem::path& resolved) {
  std::u16string folder;
  if (!GetFrameworkDirectory(&folder)) return false;
  const std::optional<std::filesystem::path> verifierModule =
      Resolve((folder + u"/vnVrTrst.dll").c_str());
  if (!verifierModule) return false;
  CRefPtr<ICachedVerifyTrust> cached;
  if (CreateFromModule(*verifierModule, CLSID_CachedVerifyTrust, IID_CachedVerifyTrust,
                       cached.ReceiveAny()) < 0 ||
      !cached) {
    return false;
  }
  CRefPtr<IVerifyTrust> verifier;
  if (cached->QueryInterface(&IID_VerifyTrust, verifier.ReceiveAny()) < 0 ||
      !verifier) {
    return false;
  }
  return verifier->Initialize(kInitializeMode) == kVerifierReady &&
         cached->Initialize(kInitializeMode) == kVerifierReady &&
         verifier->VerifyFileTrust(winplat::Utf8ToWide(resolved.string()).c_str(),
                                   kVerifyModuleFile) == kFileTrusted;
}

VNRESULT CreateFromPath(const char16_t* path, const _TALGUID& objectId, const _TALGUID& iid,
                        uint32_t flags, void** out) {
  const std::optional<std::filesystem::path> resolved = Resolve(path);
  if (!resolved) return VN_E_FILE_NOT_FOUND;
  if ((flags & kCheckTrust) != 0 && !IsTrusted(*resolved)) return VN_E_FILE_REJECTED;
  return CreateFromModule(*resolved, objectId, iid, out);
}

}  // namespace

VNRESULT CManagedLoader::CreateObject(const char16_t* path, const _TALGUID* objectId,
                                      const _TALGUID* iid, uint32_t flags, void** out) {
  if (out == nullptr) return VN_E_INVALIDARG;
  *out = nullptr;
  if (path == nullptr || objectId == nullptr || iid == nullptr) return VN_E_INVALIDARG;
  if (path[0] != u'/') return VN_E_FILE_REJECTED;
  return NoThrow(VN_E_OUTOFMEMORY,
                 [&] { return CreateFromPath(path, *objectId, *iid, flags, out); });
}

IManagedLoader* GetManagedLoader() noexcept {
  if (!NoThrow(false, [] { return ConfigSwitchOn(u"ManagedLoader"); })) return nullptr;
  auto* loader = new (std::nothrow) CManagedLoader;
  if (loader != nullptr) loader->AddRef();
  return loader;
}

}  // namespace vnLib::core::impl

/*
 * Takes a module through the path check, VerifyFile, loading and export lookup, then creates
 * objects through the factory that its GetFactory returns; a failed lookup leaves the loader
 * empty, so Load can be tried again.
 */
#include "frame/interface_loader.h"

#include "ITalFactory.h"
#include "winplat/modules.h"

CTalInterfaceLoader::~CTalInterfaceLoader() { Unload(); }

VNRESULT CTalInterfaceLoader::Load(const char16_t* path) {
  if (getFactory_ != nullptr && getObjectCount_ != nullptr) return VN_OK;
  if (path == nullptr) return VN_E_INVALIDARG;
  // A relative path would be resolved by a search another user may plant a module in.
  if (path[0] != u'/') return VN_E_FILE_REJECTED;
  Unload();
  const VNRESULT verified = VerifyFile(path);
  if (verified < 0) return verified;
  const HMODULE module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) return VN_E_FILE_NOT_FOUND;
  return GetExports(module);
}

VNRESULT CTalInterfaceLoader::GetExports(HMODULE module) {
  // Stored before the lookups so that Unload can free the module when an export is missing.
  module_ = module;
  getFactory_ =
      reinterpret_cast<vnLib::GetFactoryFunction>(GetProcAddress(module, vnLib::kGetFactoryName));
  getObjectCount_ = reinterpret_cast<vnLib::GetObjectCountFunction>(
      GetProcAddress(module, vnLib::kGetObjectCountName));
  if (getFactory_ != nullptr && getObjectCount_ != nullptr) return VN_OK;
  Unload();
  return VN_E_NO_EXPORTS;
}

VNRESULT CTalInterfaceLoader::CreateObject(void** out, const _TALGUID& objectId,
                                           const _TALGUID& iid) {
  if (out == nullptr || getFactory_ == nullptr) return VN_E_INVALIDARG;
  *out = nullptr;
  ITalFactory2* factory = nullptr;
  VNRESULT result = getFactory_(&objectId, &factory);
  if (result >= 0) {
    result = factory != nullptr ? factory->CreateInstance(&iid, out) : VN_E_FAIL;
  }
  // The factory serves this one call; it is released on failure too, whenever GetFactory set the
  // pointer.
  if (factory != nullptr) factory->Release();
  return result;
}

VNRESULT CTalInterfaceLoader::VerifyFile(const char16_t*) { return VN_OK; }

void CTalInterfaceLoader::Unload() {
  // With getFactory_ null, CreateObject returns VN_E_INVALIDARG instead of calling into a freed
  // module.
  getFactory_ = nullptr;
  getObjectCount_ = nullptr;
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
}

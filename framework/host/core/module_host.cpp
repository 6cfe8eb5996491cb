#include "framework/host/core/module_host.h"

#include "winplat/lasterror.h"
#include "winplat/modules.h"

namespace vnhost {

ModuleHost::ModuleHost() : owner_(HostOwner::Create()) {}

ModuleHost::~ModuleHost() {
  UnloadIfUnused();
  if (owner_ != nullptr) owner_->Release();
}

DWORD ModuleHost::Load(const std::u16string& path) {
  if (!UnloadIfUnused()) return ERROR_ACCESS_DENIED;
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) return GetLastError();
  const auto getFactory =
      reinterpret_cast<vnLib::GetFactoryFunction>(GetProcAddress(module, vnLib::kGetFactoryName));
  const auto getObjectCount = reinterpret_cast<vnLib::GetObjectCountFunction>(
      GetProcAddress(module, vnLib::kGetObjectCountName));
  if (getFactory == nullptr || getObjectCount == nullptr) {
    FreeLibrary(module);
    return ERROR_PROC_NOT_FOUND;
  }
  module_ = module;
  getFactory_ = getFactory;
  getObjectCount_ = getObjectCount;
  return ERROR_SUCCESS;
}

VNRESULT ModuleHost::CreateObject(const _TALGUID& objectId, const _TALGUID& iid, void** out) {
  if (out == nullptr) return VN_E_INVALIDARG;
  *out = nullptr;
  if (getFactory_ == nullptr || owner_ == nullptr) return VN_E_FAIL;
  ITalFactory2* factory = nullptr;
  const VNRESULT made = getFactory_(&objectId, &factory);
  if (made < 0) return made;
  if (factory == nullptr) return VN_E_FAIL;
  const VNRESULT created = factory->CreateInstanceWithOwner(&iid, out, owner_);
  factory->Release();
  return created;
}

int32_t ModuleHost::ObjectCount() const {
  return getObjectCount_ != nullptr ? getObjectCount_() : 0;
}

bool ModuleHost::UnloadIfUnused() {
  if (module_ == nullptr) return true;
  if (ObjectCount() != 0 || (owner_ != nullptr && owner_->Locks(module_) != 0)) return false;
  FreeLibrary(module_);
  module_ = nullptr;
  getFactory_ = nullptr;
  getObjectCount_ = nullptr;
  return true;
}

}  // namespace vnhost

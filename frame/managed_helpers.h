// Templates that bind a managed loader to one interface, one folder and one module file:
// CTalInterfaceManagedHelper fixes the object ID and interface ID,
// CTalInterfaceManagedPathHelper adds the folder a path provider reports (the module's
// name given by the caller), and CTalInterfaceManagedDLLHelper fixes the name. Paths
// follow the managed rule of vnTal::BuildManagedModulePath. Any thread may use them.
#pragma once

#include <string>

#include "TalGuid.h"
#include "VnResult.h"
#include "frame/managed_loader.h"
#include "frame/module_path.h"

template <class Loader, class Interface, const _TALGUID& kObjectId, const _TALGUID& kIid>
class CTalInterfaceManagedHelper : public Loader {
 protected:
  // A new object of kObjectId answering kIid from the module at `path`, through `loader`.
  static VNRESULT CreateFromPath(vnLib::IManagedLoader* loader, Interface** out,
                                 const char16_t* path) {
    return Loader::CreateObject(out, loader, path, kObjectId, kIid);
  }
};

template <class PathProvider, class Loader, class Interface, const _TALGUID& kObjectId,
          const _TALGUID& kIid>
class CTalInterfaceManagedPathHelper
    : public CTalInterfaceManagedHelper<Loader, Interface, kObjectId, kIid> {
 public:
  // A new object from the module `dllName` of the provider's folder, through `loader`:
  // vnTal::BuildManagedModulePath's failure, or the creation's result.
  VNRESULT CreateObject(vnLib::IManagedLoader* loader, Interface** out, const char16_t* dllName) {
    std::u16string path;
    const VNRESULT built = vnTal::BuildManagedModulePath(&PathProvider::GetPath, dllName, &path);
    if (built < 0) return built;
    return this->CreateFromPath(loader, out, path.c_str());
  }
};

template <const char16_t* kDllName, class PathProvider, class Loader, class Interface,
          const _TALGUID& kObjectId, const _TALGUID& kIid>
class CTalInterfaceManagedDLLHelper
    : public CTalInterfaceManagedPathHelper<PathProvider, Loader, Interface, kObjectId, kIid> {
 public:
  // A new object from kDllName of the provider's folder, through `loader`.
  VNRESULT CreateObject(vnLib::IManagedLoader* loader, Interface** out) {
    return CTalInterfaceManagedPathHelper<PathProvider, Loader, Interface, kObjectId,
                                          kIid>::CreateObject(loader, out, kDllName);
  }
};

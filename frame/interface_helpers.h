// Templates that bind a component loader to one interface, one folder and one module
// file: CTalInterfaceHelper fixes the object ID and interface ID, CTalInterfacePathHelper
// adds the folder a path provider reports, and CTalInterfaceDLLHelper the module's file
// name. A path provider is a class with a static GetPath(buffer, in/out bytes), as
// vnTal::CVNPathProvider (the framework folder). Like the loader, a helper is used by one
// thread at a time.
#pragma once

#include <string>

#include "TalGuid.h"
#include "VnResult.h"
#include "frame/module_path.h"

template <class Loader, class Interface, const _TALGUID& kObjectId, const _TALGUID& kIid>
class CTalInterfaceHelper : public Loader {
 public:
  // A new object of kObjectId answering kIid into *out, with one reference for the
  // caller; as Loader::CreateObject.
  VNRESULT CreateObject(Interface** out) {
    return Loader::CreateObject(reinterpret_cast<void**>(out), kObjectId, kIid);
  }
};

template <class PathProvider, class Loader, class Interface, const _TALGUID& kObjectId,
          const _TALGUID& kIid>
class CTalInterfacePathHelper : public CTalInterfaceHelper<Loader, Interface, kObjectId, kIid> {
 public:
  // Loads the module `dllName` of the provider's folder: vnTal::BuildModulePath's
  // failure, or Loader::Load's result.
  VNRESULT LoadFromFolder(const char16_t* dllName) {
    std::u16string path;
    const VNRESULT built = vnTal::BuildModulePath(&PathProvider::GetPath, dllName, &path);
    if (built < 0) return built;
    return Loader::Load(path.c_str());
  }
};

template <const char16_t* kDllName, class PathProvider, class Loader, class Interface,
          const _TALGUID& kObjectId, const _TALGUID& kIid>
class CTalInterfaceDLLHelper
    : public CTalInterfacePathHelper<PathProvider, Loader, Interface, kObjectId, kIid> {
 public:
  // Loads kDllName from the provider's folder, as LoadFromFolder.
  VNRESULT Load() { return this->LoadFromFolder(kDllName); }
};

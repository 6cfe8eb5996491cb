// CTalInterfaceLoader opens one sibling framework module by full path, checks that it
// exports GetFactory and GetObjectCount, and creates objects through its factory. The
// module stays loaded until the loader is destroyed; objects created from it must be
// released before that. Subclasses check a file before it is loaded (VerifyFile). A
// loader is used by one thread at a time, the one that owns the object it belongs to.
#pragma once

#include "TalGuid.h"
#include "VnResult.h"
#include "vnLib/ModuleExports.h"
#include "winplat/types.h"

class CTalInterfaceLoader {
 public:
  CTalInterfaceLoader() = default;
  // Frees the module if one is held.
  virtual ~CTalInterfaceLoader();
  CTalInterfaceLoader(const CTalInterfaceLoader&) = delete;
  CTalInterfaceLoader& operator=(const CTalInterfaceLoader&) = delete;

  // Loads the module at the absolute `path` after VerifyFile accepted it. VN_OK at once,
  // whatever the path, when a module is loaded already. VN_E_INVALIDARG for a null path,
  // VN_E_FILE_REJECTED for a relative one, VerifyFile's failure, VN_E_FILE_NOT_FOUND when
  // it does not load, VN_E_NO_EXPORTS (module freed) when an export is missing.
  VNRESULT Load(const char16_t* path);

  // Object `objectId` answering `iid` into *out through the module's factory: the result
  // of the last call made. VN_E_INVALIDARG for a null `out` or when nothing is loaded,
  // VN_E_FAIL when the module's GetFactory succeeds without a factory.
  VNRESULT CreateObject(void** out, const _TALGUID& objectId, const _TALGUID& iid);

  // True while a module is loaded.
  bool IsLoaded() const { return module_ != nullptr; }

 protected:
  // Decides whether the file at `path` may be loaded; a failure refuses it. The plain
  // loader accepts every file.
  virtual VNRESULT VerifyFile(const char16_t* path);

 private:
  // Finds both exports of `module`; VN_E_NO_EXPORTS unless both are there.
  VNRESULT GetExports(HMODULE module);
  // Frees the module and forgets both exports.
  void Unload();

  HMODULE module_ = nullptr;
  vnLib::GetFactoryFunction getFactory_ = nullptr;
  vnLib::GetObjectCountFunction getObjectCount_ = nullptr;
};

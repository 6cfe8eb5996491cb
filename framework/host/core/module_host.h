// ModuleHost plays the service host's part toward one framework module: it loads the
// module by path through the platform loader, finds its GetFactory and GetObjectCount,
// creates objects with the host's owner attached, and unloads the module once no object
// of it lives and no lock on it is held. One host is used by one thread; the objects it
// hands out may be used on any.
#pragma once

#include <string>

#include "ITalBase.h"
#include "framework/host/core/host_owner.h"
#include "vnLib/ModuleExports.h"
#include "winplat/types.h"

namespace vnhost {

class ModuleHost {
 public:
  ModuleHost();
  // Unloads the module when it is unused; a module still in use stays loaded.
  ~ModuleHost();
  ModuleHost(const ModuleHost&) = delete;
  ModuleHost& operator=(const ModuleHost&) = delete;

  // Loads the module at `path` (a module held before is unloaded when unused). 0, or the
  // Win32 error: the loader's, or ERROR_PROC_NOT_FOUND when an export is missing.
  DWORD Load(const std::u16string& path);
  // Creates object `objectId` answering `iid` into *out with the owner attached.
  VNRESULT CreateObject(const _TALGUID& objectId, const _TALGUID& iid, void** out);
  // The module's live-object count (0 when no module is loaded).
  int32_t ObjectCount() const;
  // Unloads the module when no object of it lives and the owner holds no lock on it;
  // true when no module is loaded afterwards.
  bool UnloadIfUnused();
  // The loaded module, null when none.
  HMODULE Module() const { return module_; }
  // The owner attached to every object the host creates.
  HostOwner* Owner() const { return owner_; }

 private:
  HostOwner* owner_;
  HMODULE module_ = nullptr;
  vnLib::GetFactoryFunction getFactory_ = nullptr;
  vnLib::GetObjectCountFunction getObjectCount_ = nullptr;
};

}  // namespace vnhost

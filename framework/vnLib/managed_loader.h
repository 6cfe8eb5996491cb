// The framework's managed loader (vnLib::IManagedLoader): opens each sibling module once
// per process, by its resolved path, keeps it loaded until the process ends, and creates
// objects through its factory. All loader objects share one table of modules, guarded by
// a lock, so any thread may call them.
#pragma once

#include "frame/object_base.h"
#include "vnLib/System.h"

namespace vnLib::core::impl {

class CManagedLoader : public CTalObject<IManagedLoader, IID_ManagedLoader> {
 public:
  VNRESULT CreateObject(const char16_t* path, const _TALGUID* objectId, const _TALGUID* iid,
                        uint32_t flags, void** out) override;
};

}  // namespace vnLib::core::impl

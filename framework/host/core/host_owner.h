// The host's owner object (ITalOwner): attached to the objects the host creates, it
// counts the module locks they take and give back, so the host knows when a module may
// be unloaded. The factories attach owners without taking a lock, yet an object's end
// gives one back: an unlock without a lock changes nothing. Reference-counted; any thread
// may call it.
#pragma once

#include <map>
#include <mutex>

#include "ITalOwner.h"
#include "framework/host/core/host_object.h"

namespace vnhost {

class HostOwner final : public HostObject<ITalOwner> {
 public:
  // A new owner with one reference for the caller.
  static HostOwner* Create();

  // Gives back one lock on `module`, if one is held.
  VNRESULT UnlockModule(HMODULE module) override;
  // Takes one lock on `module`.
  VNRESULT LockModule(HMODULE module) override;

  // The locks held on `module` now.
  int32_t Locks(HMODULE module) const;

 private:
  HostOwner() = default;
  ~HostOwner() override = default;

  mutable std::mutex lock_;
  std::map<HMODULE, int32_t> locks_;  // guarded by lock_
};

}  // namespace vnhost

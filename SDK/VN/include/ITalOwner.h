// ITalOwner is the host's owner object that a framework object may hold: the object gives
// back the host's lock on this module when it dies. The module calls only Release
// (slot 2), UnlockModule (slot 9) and LockModule (slot 10); slots 3 to 8 are the host's
// and keep their places in the table. Thread safety is the host's.
#pragma once

#include "ITalBase.h"
#include "winplat/types.h"

class ITalOwner : public ITalBase {
 public:
  // Slots 3 to 8: host operations the module never calls.
  virtual VNRESULT HostSlot3() { return VN_E_NOTIMPL; }
  virtual VNRESULT HostSlot4() { return VN_E_NOTIMPL; }
  virtual VNRESULT HostSlot5() { return VN_E_NOTIMPL; }
  virtual VNRESULT HostSlot6() { return VN_E_NOTIMPL; }
  virtual VNRESULT HostSlot7() { return VN_E_NOTIMPL; }
  virtual VNRESULT HostSlot8() { return VN_E_NOTIMPL; }
  // Slot 9. Gives back one lock on `module` taken by LockModule.
  virtual VNRESULT UnlockModule(HMODULE module) = 0;
  // Slot 10. Keeps `module` loaded until the matching UnlockModule; negative on failure.
  virtual VNRESULT LockModule(HMODULE module) = 0;

 protected:
  ~ITalOwner() = default;
};

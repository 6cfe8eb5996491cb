// ITalBase is the base interface of every framework object: interface lookup and
// reference counting, in this slot order. Objects are destroyed only through Release,
// never through an interface pointer, so the interface has no virtual destructor.
// Thread safety is the implementing object's; the module's object base is thread-safe.
#pragma once

#include <cstdint>

#include "TalGuid.h"
#include "VnResult.h"

class ITalBase {
 public:
  // Slot 0. Stores the interface `iid` names in *out with one added reference (VN_OK);
  // VN_E_INVALIDARG for a null `out`; VN_E_NOINTERFACE with *out = null otherwise.
  virtual VNRESULT QueryInterface(const _TALGUID* iid, void** out) = 0;
  // Slot 1. Adds one reference; returns the new count.
  virtual int32_t AddRef() = 0;
  // Slot 2. Gives back one reference; returns the new count, 0 once the object is gone.
  virtual int32_t Release() = 0;

 protected:
  ~ITalBase() = default;
};

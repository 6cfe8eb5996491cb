// ITalFactory and ITalFactory2 are the class factories a module hands out through its
// GetFactory export: each creates one new object per call and hands back the requested
// interface with one reference for the caller. Any thread may call them at once.
#pragma once

#include "ITalBase.h"
#include "ITalOwner.h"

// {00000001-0000-0000-0000-000000000000}
inline constexpr _TALGUID IID_TalFactory = {0x00000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// {AE9A53F3-AF14-4C9D-A26E-77B5D287A9CF}
inline constexpr _TALGUID IID_TalFactory2 = {
    0xAE9A53F3, 0xAF14, 0x4C9D, {0xA2, 0x6E, 0x77, 0xB5, 0xD2, 0x87, 0xA9, 0xCF}};

class ITalFactory : public ITalBase {
 public:
  // Slot 3. Creates an object and stores its `iid` interface in *out; the same as
  // CreateInstanceWithOwner with no owner.
  virtual VNRESULT CreateInstance(const _TALGUID* iid, void** out) = 0;

 protected:
  ~ITalFactory() = default;
};

class ITalFactory2 : public ITalFactory {
 public:
  // Slot 4. As CreateInstance; a non-null `owner` is attached to the new object without
  // taking its module lock. On failure *out is null and no object survives.
  virtual VNRESULT CreateInstanceWithOwner(const _TALGUID* iid, void** out,
                                           ITalOwner* owner) = 0;

 protected:
  ~ITalFactory2() = default;
};

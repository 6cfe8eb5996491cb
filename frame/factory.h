// CTalFactoryImpl is the class factory of one framework class T: each CreateInstance
// makes a new T, asks it for the requested interface, runs its PostConstruct and may
// attach the host's owner. Factories are framework objects themselves and count as live
// objects. Any thread may use a factory; factories share no state.
#pragma once

#include <memory>
#include <new>

#include "ITalFactory.h"
#include "frame/object_base.h"

template <class T>
class CTalFactoryImpl : public CTalObject<ITalFactory2, IID_TalFactory, IID_TalFactory2> {
 public:
  // Slot 3. CreateInstanceWithOwner without an owner.
  VNRESULT CreateInstance(const _TALGUID* iid, void** out) override {
    return CreateInstanceWithOwner(iid, out, nullptr);
  }

  // Slot 4. A new T answering `iid` in *out with one reference for the caller; a
  // non-null `owner` is stored without its module lock. On failure the new object is
  // deleted at once and *out is null.
  VNRESULT CreateInstanceWithOwner(const _TALGUID* iid, void** out, ITalOwner* owner) override {
    if (out == nullptr) return VN_E_INVALIDARG;
    *out = nullptr;
    std::unique_ptr<T> object(new (std::nothrow) T);
    if (!object) return VN_E_OUTOFMEMORY;
    const VNRESULT answered = object->QueryInterface(iid, out);
    if (answered < 0) return answered;
    const VNRESULT constructed = object->PostConstruct();
    if (constructed < 0) {
      *out = nullptr;
      return constructed;
    }
    if (owner != nullptr) object->SetOwner(owner);
    object.release();  // Owned from now on by the reference handed out in *out.
    return constructed;
  }
};

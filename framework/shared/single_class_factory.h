// The GetFactory export of a framework stand-in that offers one class: a new factory of
// that class for its object ID, VN_E_INVALIDARG for any other. Any thread may call.
#pragma once

#include <new>

#include "ITalFactory.h"
#include "frame/factory.h"

namespace vnframework {

// A new factory of T into *out, with one reference for the caller, when `objectId`
// names `classId`.
template <class T>
VNRESULT GetSingleClassFactory(const _TALGUID& classId, const _TALGUID* objectId,
                               ITalFactory2** out) {
  if (out == nullptr || objectId == nullptr || !IsEqualTALGUID(*objectId, classId)) {
    return VN_E_INVALIDARG;
  }
  ITalFactory2* factory = new (std::nothrow) CTalFactoryImpl<T>;
  if (factory == nullptr) return VN_E_OUTOFMEMORY;
  factory->AddRef();
  *out = factory;
  return VN_OK;
}

}  // namespace vnframework

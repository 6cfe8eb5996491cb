// The exports of vnVrTrst.dll: the factory of the cached trust verifier and the
// live-object count.
#include <new>

#include "frame/factory.h"
#include "frame/module_export.h"
#include "frame/object_count.h"
#include "framework/vnVrTrst/cached_verifier.h"

// A new factory of the verifier (CLSID_CachedVerifyTrust) with one reference for the
// caller; VN_E_INVALIDARG for any other object ID.
VN_MODULE_EXPORT VNRESULT GetFactory(const _TALGUID* objectId, ITalFactory2** out) {
  if (out == nullptr || objectId == nullptr ||
      !IsEqualTALGUID(*objectId, vnVerifyTrust::CLSID_CachedVerifyTrust)) {
    return VN_E_INVALIDARG;
  }
  ITalFactory2* factory = new (std::nothrow) CTalFactoryImpl<vnvrtrst::CCachedVerifier>;
  if (factory == nullptr) return VN_E_OUTOFMEMORY;
  factory->AddRef();
  *out = factory;
  return VN_OK;
}

// The module's live-object count.
VN_MODULE_EXPORT int32_t GetObjectCount() { return vnTal::ObjectCount(); }

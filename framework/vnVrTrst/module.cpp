// The exports of vnVrTrst.dll: the factory of the cached trust verifier and the
// live-object count.
#include "frame/module_export.h"
#include "frame/object_count.h"
#include "framework/shared/single_class_factory.h"
#include "framework/vnVrTrst/cached_verifier.h"

// A new factory of the verifier (CLSID_CachedVerifyTrust) with one reference for the
// caller; VN_E_INVALIDARG for any other object ID.
VN_MODULE_EXPORT VNRESULT GetFactory(const _TALGUID* objectId, ITalFactory2** out) {
  return vnframework::GetSingleClassFactory<vnvrtrst::CCachedVerifier>(
      vnVerifyTrust::CLSID_CachedVerifyTrust, objectId, out);
}

// The module's live-object count.
VN_MODULE_EXPORT int32_t GetObjectCount() { return vnTal::ObjectCount(); }

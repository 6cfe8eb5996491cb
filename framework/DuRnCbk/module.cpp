// The exports of DuRnCbk.dll: the factory of the update engine's callback and the
// live-object count.
#include "frame/module_export.h"
#include "frame/object_count.h"
#include "framework/DuRnCbk/recording_callback.h"
#include "framework/shared/single_class_factory.h"

// A new factory of the callback (OID_DURenovaCallback) with one reference for the caller;
// VN_E_INVALIDARG for any other object ID.
VN_MODULE_EXPORT VNRESULT GetFactory(const _TALGUID* objectId, ITalFactory2** out) {
  return vnframework::GetSingleClassFactory<durncbk::CRecordingCallback>(
      rne::OID_DURenovaCallback, objectId, out);
}

// The module's live-object count.
VN_MODULE_EXPORT int32_t GetObjectCount() { return vnTal::ObjectCount(); }

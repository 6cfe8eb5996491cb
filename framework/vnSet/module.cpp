// The exports of vnSet.dll: the factory of the settings manager and the live-object count.
#include "frame/module_export.h"
#include "frame/object_count.h"
#include "framework/shared/single_class_factory.h"
#include "framework/vnSet/settings_manager.h"

// A new factory of the settings manager (TALOBJECT_VNSETTINGSMGR) with one reference for
// the caller; VN_E_INVALIDARG for any other object ID.
VN_MODULE_EXPORT VNRESULT GetFactory(const _TALGUID* objectId, ITalFactory2** out) {
  return vnframework::GetSingleClassFactory<vnset::CSettingsManager>(
      vnSettings::TALOBJECT_VNSETTINGSMGR, objectId, out);
}

// The module's live-object count.
VN_MODULE_EXPORT int32_t GetObjectCount() { return vnTal::ObjectCount(); }

// The exports of vnSet.dll: the factory of the settings manager and the live-object count.
#include <new>

#include "frame/factory.h"
#include "frame/module_export.h"
#include "frame/object_count.h"
#include "framework/vnSet/settings_manager.h"

// A new factory of the settings manager (TALOBJECT_VNSETTINGSMGR) with one reference for
// the caller; VN_E_INVALIDARG for any other object ID.
VN_MODULE_EXPORT VNRESULT GetFactory(const _TALGUID* objectId, ITalFactory2** out) {
  if (out == nullptr || objectId == nullptr ||
      !IsEqualTALGUID(*objectId, vnSettings::TALOBJECT_VNSETTINGSMGR)) {
    return VN_E_INVALIDARG;
  }
  ITalFactory2* factory = new (std::nothrow) CTalFactoryImpl<vnset::CSettingsManager>;
  if (factory == nullptr) return VN_E_OUTOFMEMORY;
  factory->AddRef();
  *out = factory;
  return VN_OK;
}

// The module's live-object count.
VN_MODULE_EXPORT int32_t GetObjectCount() { return vnTal::ObjectCount(); }

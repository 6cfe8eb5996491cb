// The exports of vnGLog.dll: the factory of the log manager and the live-object count.
#include "frame/module_export.h"
#include "frame/object_count.h"
#include "framework/shared/single_class_factory.h"
#include "framework/vnGLog/generic_log.h"

// A new factory of the log manager (OID_LogManager) with one reference for the caller;
// VN_E_INVALIDARG for any other object ID.
VN_MODULE_EXPORT VNRESULT GetFactory(const _TALGUID* objectId, ITalFactory2** out) {
  return vnframework::GetSingleClassFactory<vnglog::CLogManager>(vnGenericLog::OID_LogManager,
                                                                 objectId, out);
}

// The module's live-object count.
VN_MODULE_EXPORT int32_t GetObjectCount() { return vnTal::ObjectCount(); }

// The exports of DefUtKRZ.dll: the factory of the definitions utility and the live-object
// count.
#include "frame/module_export.h"
#include "frame/object_count.h"
#include "framework/DefUtKRZ/def_utils.h"
#include "framework/shared/single_class_factory.h"

// A new factory of the definitions utility (IID_DefUtils9) with one reference for the
// caller; VN_E_INVALIDARG for any other object ID.
VN_MODULE_EXPORT VNRESULT GetFactory(const _TALGUID* objectId, ITalFactory2** out) {
  return vnframework::GetSingleClassFactory<vndefutils::CDefUtils>(IID_DefUtils9, objectId, out);
}

// The module's live-object count.
VN_MODULE_EXPORT int32_t GetObjectCount() { return vnTal::ObjectCount(); }

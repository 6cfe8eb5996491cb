// The exports of vnIPC.dll: the factory of the IPC library's entry object and the
// live-object count.
#include "frame/module_export.h"
#include "frame/object_count.h"
#include "framework/shared/single_class_factory.h"
#include "framework/vnIPC/com_lib.h"

// A new factory of the entry object (IID_ComLib) with one reference for the caller;
// VN_E_INVALIDARG for any other object ID.
VN_MODULE_EXPORT VNRESULT GetFactory(const _TALGUID* objectId, ITalFactory2** out) {
  return vnframework::GetSingleClassFactory<vnipc::CComLib>(vnIPC::IID_ComLib, objectId, out);
}

// The module's live-object count.
VN_MODULE_EXPORT int32_t GetObjectCount() { return vnTal::ObjectCount(); }

// The exports of vnJobMgr.dll: the factory of the job manager and the live-object count.
#include "frame/module_export.h"
#include "frame/object_count.h"
#include "framework/shared/single_class_factory.h"
#include "framework/vnJobMgr/job_manager.h"

// A new factory of the job manager (IID_JobManager is also its object ID) with one
// reference for the caller; VN_E_INVALIDARG for any other object ID.
VN_MODULE_EXPORT VNRESULT GetFactory(const _TALGUID* objectId, ITalFactory2** out) {
  return vnframework::GetSingleClassFactory<vnjobmgr::CJobManager>(vnJobMgr::IID_JobManager,
                                                                   objectId, out);
}

// The module's live-object count.
VN_MODULE_EXPORT int32_t GetObjectCount() { return vnTal::ObjectCount(); }

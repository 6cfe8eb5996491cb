// The module's two job workers, which the framework's job manager creates through the
// factories and runs: CDefsUpdateWorker runs the steps after a definitions update,
// CVoradaUpdWorker updates the ratings-service configuration. Both answer IID_TalBase
// and vnJobMgr::IID_Worker. Host threads call them.
#pragma once

#include "defsupdate/defs_update_worker.h"
#include "defsupdate/job_worker.h"
#include "winplat/types.h"

// Object ID {1CA13F2A-0FE8-4C6D-98B6-F47952AA5348}. Its run comes with the ratings client;
// until then a run fails with E_NOTIMPL.
class CVoradaUpdWorker : public CJobWorker {
 protected:
  HRESULT DoWork() override { return E_NOTIMPL; }
};

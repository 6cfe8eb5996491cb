// The module's two job workers, which the framework's job manager creates through the
// factories and runs: CDefsUpdateWorker runs the steps after a definitions update,
// CVoradaUpdWorker updates the ratings-service configuration. Both answer IID_TalBase
// and vnJobMgr::IID_Worker. Host threads call them.
#pragma once

#include "defsupdate/defs_update_worker.h"
#include "voradacomm/vorada_upd_worker.h"

// The module's two job workers, which the framework's job manager creates through the
// factories and runs: CVoradaUpdWorker updates the ratings-service configuration,
// CDefsUpdateWorker runs the steps after a definitions update. Both answer IID_TalBase
// and vnJobMgr::IID_Worker. Host threads call them.
#pragma once

#include <cstdint>

#include "IWorker.h"
#include "frame/object_base.h"

// What both workers share.
class CJobWorker : public CTalObject<vnJobMgr::IWorker, vnJobMgr::IID_Worker> {
 public:
  // Slots 3 to 9. The job protocol comes with the workers' runs; until then E_NOTIMPL.
  HRESULT Create(vnJobMgr::IJob* job) override;
  HRESULT Stop() override;
  HRESULT Start() override;
  HRESULT Complete(uint32_t value) override;
  HRESULT Notify7(uint32_t value) override;
  HRESULT Notify8(uint32_t value) override;
  HRESULT OnClientCommand(uint32_t command, uint32_t param1, uint32_t param2) override;
};

// Object ID {1CA13F2A-0FE8-4C6D-98B6-F47952AA5348}.
class CVoradaUpdWorker : public CJobWorker {};

// Object ID {076C977B-61BB-4940-A098-877DC2594328}.
class CDefsUpdateWorker : public CJobWorker {};

// The host's job objects as job workers see them: vnJobMgr::IJob is one job of the
// framework's job manager, handed to a worker by IWorker::Create; the worker reports its
// run's state on it and may read the job's data (IJobData). Both are the host's objects;
// the module calls only the slots declared here, the others keep their places in the
// table. The update-engine handler also starts a job of the job manager (StartJob). Any
// thread may call them.
#pragma once

#include <cstdint>

#include "ITalBase.h"
#include "winplat/types.h"

namespace vnJobMgr {

// Job states a worker reports with SetState.
inline constexpr uint32_t kJobStateRunning = 1;
inline constexpr uint32_t kJobStateFailed = 3;
inline constexpr uint32_t kJobStateDone = 4;

// The data of one job.
class IJobData : public ITalBase {
 public:
  // Slots 3 and 4: host operations the module never calls.
  virtual HRESULT HostSlot3() { return E_NOTIMPL; }
  virtual HRESULT HostSlot4() { return E_NOTIMPL; }
  // Slot 5. The job's value into *value; false when it cannot be read.
  virtual bool GetValue(uint32_t* value) = 0;

 protected:
  ~IJobData() = default;
};

class IJob : public ITalBase {
 public:
  // Slot 3. The job's data into *data with one reference for the caller.
  virtual HRESULT GetJobData(IJobData** data) = 0;
  // Slot 4. Reports the run's state (kJobState...) and result.
  virtual HRESULT SetState(uint32_t state, HRESULT result) = 0;
  // Slot 5. Starts the job (the job manager's jobs); the three values are 0.
  virtual HRESULT StartJob(uint32_t value1, uint32_t value2, uint32_t value3) = 0;

 protected:
  ~IJob() = default;
};

}  // namespace vnJobMgr

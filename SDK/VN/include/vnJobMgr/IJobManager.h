// vnJobMgr::IJobManager is the framework's job manager (vnJobMgr.dll): it hands out its
// jobs by job ID, and a job can be started (IJob::StartJob). Any thread may call it.
#pragma once

#include "IJob.h"
#include "ITalBase.h"
#include "winplat/types.h"

namespace vnJobMgr {

// {94BA88EB-B1EC-4031-A960-79F67771AB68}, also the manager's object ID.
inline constexpr _TALGUID IID_JobManager = {
    0x94BA88EB, 0xB1EC, 0x4031, {0xA9, 0x60, 0x79, 0xF6, 0x77, 0x71, 0xAB, 0x68}};

class IJobManager : public ITalBase {
 public:
  // Slot 3. The job `jobId` into *job with one reference for the caller; a success with
  // no job when the manager has none of that ID.
  virtual HRESULT GetJob(const _TALGUID* jobId, IJob** job) = 0;

 protected:
  ~IJobManager() = default;
};

}  // namespace vnJobMgr

// The stand-in of the framework's job manager (vnJobMgr.dll). Its jobs are named in
// "<root>/framework/vnJobMgr.conf" by lines "Job.{JOB-ID} = {WORKER-OBJECT-ID}"; the
// definitions-update job {897F49A5-B0B3-4A28-95DA-B4472A0ACD5A} runs the definitions worker
// unless a line says otherwise. Starting a job runs its worker of qtSvcPlg.dll (beside this
// module) as the service host runs one, to its final state, and appends each state the
// worker reports to "<root>/framework/vnJobMgr.log" as "{JOB-ID} state N result 0x...".
// The switches "Fail.GetJob = <result>" and "Fail.StartJob = <result>" of the same .conf
// file make those calls answer that result and do nothing else. Any thread may call; a
// start returns once the run has ended.
#pragma once

#include "frame/object_base.h"
#include "vnJobMgr/IJobManager.h"

namespace vnjobmgr {

class CJobManager : public CTalObject<vnJobMgr::IJobManager, vnJobMgr::IID_JobManager> {
 public:
  // The job `jobId` when the manager knows it; S_OK with no job otherwise.
  HRESULT GetJob(const _TALGUID* jobId, vnJobMgr::IJob** job) override;
};

}  // namespace vnjobmgr

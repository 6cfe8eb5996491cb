#include "framework/host/core/worker_run.h"

#include "IWorker.h"

namespace vnhost {

namespace {

// Holds the host's reference to a worker: stops it and gives the reference back at the
// end of the scope.
struct WorkerReference {
  vnJobMgr::IWorker* worker = nullptr;
  ~WorkerReference() {
    if (worker == nullptr) return;
    worker->Stop();
    worker->Release();
  }
};

}  // namespace

WorkerRun RunWorker(ModuleHost& host, const _TALGUID& workerId, HostJob* job,
                    std::chrono::milliseconds limit) {
  WorkerRun run;
  WorkerReference held;
  const VNRESULT created = host.CreateObject(workerId, vnJobMgr::IID_Worker,
                                             reinterpret_cast<void**>(&held.worker));
  if (created < 0 || held.worker == nullptr) {
    run.failed = "the worker cannot be created";
    run.failure = created < 0 ? created : E_POINTER;
    return run;
  }
  if (const HRESULT handed = held.worker->Create(job); handed < 0) {
    run.failed = "Create failed";
    run.failure = handed;
    return run;
  }
  if (const HRESULT started = held.worker->Start(); started < 0) {
    run.failed = "Start failed";
    run.failure = started;
    return run;
  }
  run.finalState = job->WaitForFinalState(limit);
  return run;
}

}  // namespace vnhost

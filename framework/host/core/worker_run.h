// RunWorker runs one job worker of a loaded module as the framework's job manager does:
// it creates the worker with the host's owner, hands it the job, starts it, waits for the
// run's final state, then stops and releases the worker. Used by the host's `job` command
// and by the job manager stand-in. One thread per run; the job may be watched from any.
#pragma once

#include <chrono>
#include <optional>

#include "ITalBase.h"
#include "framework/host/core/host_job.h"
#include "framework/host/core/module_host.h"
#include "winplat/types.h"

namespace vnhost {

// How a run went: what failed (null when nothing did) with its result, and the final
// state the worker reported, if it reported one within the wait.
struct WorkerRun {
  // "the worker cannot be created", "Create failed" or "Start failed"
  const char* failed = nullptr;
  int32_t failure = S_OK;
  std::optional<JobState> finalState;
};

// Runs worker `workerId` of the module `host` holds on `job`, waiting up to `limit` for
// the final state. The worker is stopped and released on every path.
WorkerRun RunWorker(ModuleHost& host, const _TALGUID& workerId, HostJob* job,
                    std::chrono::milliseconds limit);

}  // namespace vnhost

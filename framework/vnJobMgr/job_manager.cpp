/*
 * Maps job IDs to workers and runs a worker when its job is started. GetJob resolves the ID once
 * and the job object keeps both IDs, so a later change of the mapping affects only jobs fetched
 * afterwards. StartJob loads qtSvcPlg.dll from this module's own folder, runs the worker there and
 * returns when the run is over, while reported states are appended to a log. The configuration
 * file can also make GetJob or StartJob return a chosen failure.
 */
#include "framework/vnJobMgr/job_manager.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>

#include "frame/ref_ptr.h"
#include "frame/this_module.h"
#include "framework/host/core/host_job.h"
#include "framework/host/core/host_object.h"
#include "framework/host/core/module_host.h"
#include "framework/host/core/worker_run.h"
#include "framework/shared/config_file.h"
#include "framework/shared/no_throw.h"
#include "winplat/format.h"
#include "winplat/guid.h"
#include "winplat/machine.h"
#include "winplat/modules.h"
#include "winplat/text.h"

namespace vnjobmgr {

namespace {

// {897F49A5-B0B3-4A28-95DA-B4472A0ACD5A}
constexpr _TALGUID kDefinitionsJobId = {
    0x897F49A5, 0xB0B3, 0x4A28, {0x95, 0xDA, 0xB4, 0x47, 0x2A, 0x0A, 0xCD, 0x5A}};
// {076C977B-61BB-4940-A098-877DC2594328}
constexpr _TALGUID kDefinitionsWorkerId = {
    0x076C977B, 0x61BB, 0x4940, {0xA0, 0x98, 0x87, 0x7D, 0xC2, 0x59, 0x43, 0x28}};
constexpr auto kRunLimit = std::chrono::hours(1);
// The job-data value of the manager's jobs.
constexpr uint32_t kJobDataValue = 0;
constexpr char kSwitchFile[] = "framework/vnJobMgr.conf";

std::u16string Text(const _TALGUID& id) {
  GUID guid;
  std::memcpy(&guid, &id, sizeof(guid));
  return winplat::GuidToString(guid);
}

// The worker that runs job `jobId`, if the manager knows the job.
std::optional<_TALGUID> WorkerOf(const _TALGUID& jobId) {
  // A configured worker takes precedence over the built-in pair. A value that is not a GUID makes
  // the job unknown; it does not fall back to the built-in worker.
  const std::optional<std::u16string> named =
      vnframework::ConfigFileValue(kSwitchFile, u"Job." + Text(jobId));
  if (named) {
    GUID worker;
    if (!winplat::ParseGuid(*named, &worker)) return std::nullopt;
    _TALGUID id;
    std::memcpy(&id, &worker, sizeof(id));
    return id;
  }
  if (IsEqualTALGUID(jobId, kDefinitionsJobId)) return kDefinitionsWorkerId;
  return std::nullopt;
}

void Record(const _TALGUID& jobId, const std::string& line) {
  // The stream is a temporary that closes at the end of the statement, so a line is handed to the
  // system before the next state is recorded.
  std::ofstream(winplat::MachineFolder("framework") / "vnJobMgr.log", std::ios::app)
      << winplat::WideToUtf8(Text(jobId)) << ' ' << line << '\n';
}

// One job of the manager: starting it runs its worker.
class CManagedJob final : public vnhost::HostObject<vnJobMgr::IJob> {
 public:
  CManagedJob(const _TALGUID& jobId, const _TALGUID& workerId)
      : jobId_(jobId), workerId_(workerId) {}

  HRESULT GetJobData(vnJobMgr::IJobData** data) override {
    if (data != nullptr) *data = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SetState(uint32_t, HRESULT) override { return S_OK; }
  HRESULT StartJob(uint32_t, uint32_t, uint32_t) override {
    return vnframework::NoThrow(E_UNEXPECTED, [this] { return RunWorker(); });
  }

 private:
  ~CManagedJob() override = default;

  HRESULT RunWorker() {
    if (const std::optional<int32_t> failure = vnframework::SwitchedFailure(kSwitchFile, u"StartJob")) {
      return *failure;
    }
    char16_t path[MAX_PATH] = {};
    // Asks for the path of this module, not of the process, because the plug-in is looked for
    // beside this DLL.
    if (GetModuleFileNameW(vnTal::ThisModule(), path, MAX_PATH) == 0) return E_FAIL;
    const std::filesystem::path module =
        std::filesystem::path(winplat::WideToUtf8(path)).parent_path() / "qtSvcPlg.dll";
    vnhost::ModuleHost host;
    if (host.Load(winplat::Utf8ToWide(module.string())) != 0) return E_FAIL;
    // Declared after host, so the job reference is released before host is destroyed.
    CRefPtr<vnhost::HostJob> job;
    *job.Receive() = vnhost::HostJob::Create(kJobDataValue);
    if (!job) return E_OUTOFMEMORY;
    // The listener holds a bare this, so the managed job must stay alive as long as states can be
    // reported. A state 3 with E_FAIL is logged as the job ID and "state 3 result 0x80004005".
    job->SetStateListener([this](const vnhost::JobState& state) {
      Record(jobId_, winplat::FormatA("state %u result 0x%08X", state.state,
                                      static_cast<uint32_t>(state.result)));
    });
    const vnhost::WorkerRun run = vnhost::RunWorker(host, workerId_, job.Get(), kRunLimit);
    if (run.failed != nullptr) return run.failure;
    // S_OK means that the worker reached a final state, not that it succeeded; its own result is
    // only in the log.
    return run.finalState ? S_OK : E_FAIL;
  }

  const _TALGUID jobId_;
  const _TALGUID workerId_;
};

}  // namespace

HRESULT CJobManager::GetJob(const _TALGUID* jobId, vnJobMgr::IJob** job) {
  if (job == nullptr) return E_INVALIDARG;
  *job = nullptr;
  if (jobId == nullptr) return E_INVALIDARG;
  if (const std::optional<int32_t> failure = vnframework::SwitchedFailure(kSwitchFile, u"GetJob")) {
    return *failure;
  }
  const std::optional<_TALGUID> worker = WorkerOf(*jobId);
  // An unknown job is not an error: the caller gets S_OK with a null job and must test the
  // pointer.
  if (!worker) return S_OK;
  *job = new (std::nothrow) CManagedJob(*jobId, *worker);
  return *job != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace vnjobmgr

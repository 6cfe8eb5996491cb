// vnhost job defs|ratings|{OBJECT-ID}: runs one job worker of qtSvcPlg.dll (beside vnhost)
// as the framework's job manager would: creates the worker with the host's owner, hands
// it a host job, starts it, prints each state with its result as the worker reports it,
// and stops and releases the worker once the run reported its final state. The settings
// service runs meanwhile. Exit status 0 when the run ended done, 1 when it failed or the
// worker could not be run.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "IJob.h"
#include "framework/host/commands.h"
#include "framework/host/core/host_job.h"
#include "framework/host/core/module_host.h"
#include "framework/host/core/settings_service.h"
#include "framework/host/core/worker_run.h"
#include "winplat/format.h"
#include "winplat/guid.h"
#include "winplat/text.h"

namespace vnhost {

namespace {

// {076C977B-61BB-4940-A098-877DC2594328}
constexpr _TALGUID kDefsUpdateWorkerId = {
    0x076C977B, 0x61BB, 0x4940, {0xA0, 0x98, 0x87, 0x7D, 0xC2, 0x59, 0x43, 0x28}};
// {1CA13F2A-0FE8-4C6D-98B6-F47952AA5348}
constexpr _TALGUID kVoradaUpdWorkerId = {
    0x1CA13F2A, 0x0FE8, 0x4C6D, {0x98, 0xB6, 0xF4, 0x79, 0x52, 0xAA, 0x53, 0x48}};

// The job-data value the host's jobs carry.
constexpr uint32_t kJobDataValue = 0;

std::optional<_TALGUID> WorkerId(const std::string& name) {
  if (name == "defs") return kDefsUpdateWorkerId;
  if (name == "ratings") return kVoradaUpdWorkerId;
  GUID parsed;
  if (!winplat::ParseGuid(winplat::Utf8ToWide(name), &parsed)) return std::nullopt;
  _TALGUID id;
  std::memcpy(&id, &parsed, sizeof(id));
  return id;
}

void PrintState(const JobState& reported) {
  std::cout << winplat::FormatA("job state %u (%s), result 0x%08X", reported.state,
                                JobStateName(reported.state),
                                static_cast<uint32_t>(reported.result))
            << std::endl;
}

int Fail(const std::string& message) {
  std::cerr << "vnhost job: " << message << '\n';
  return 1;
}

std::string Hex(int32_t code) { return winplat::FormatA("0x%08X", static_cast<uint32_t>(code)); }

// Holds a reference of the host's and gives it back at the end of the scope.
template <class T>
struct HostReference {
  T* object = nullptr;
  ~HostReference() {
    if (object != nullptr) object->Release();
  }
};

}  // namespace

const Usage kJobUsage = {
    "vnhost [--machine DIR] job defs|ratings|{OBJECT-ID}",
    "  defs, ratings    the definitions or ratings update worker of qtSvcPlg.dll\n"
    "  {OBJECT-ID}      the worker of that object id\n"
    "  prints each state the worker reports with its result; exit status 0 when the run\n"
    "  ended done, 1 when it failed\n"};

int RunJobCommand(const Args& args) {
  const std::optional<_TALGUID> workerId = args.size() == 1 ? WorkerId(args[0]) : std::nullopt;
  if (!workerId) return UsageError(kJobUsage);
  const std::filesystem::path modulePath =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "qtSvcPlg.dll";
  SettingsService settingsService;
  ModuleHost host;
  if (const DWORD error = host.Load(winplat::Utf8ToWide(modulePath.string())); error != 0) {
    return Fail(modulePath.string() + " cannot be loaded (error " + std::to_string(error) + ")");
  }
  HostReference<HostJob> job{HostJob::Create(kJobDataValue)};
  if (job.object == nullptr) return Fail("no memory for the job");
  job.object->SetStateListener(&PrintState);
  const WorkerRun run = RunWorker(host, *workerId, job.object, std::chrono::hours(24));
  if (run.failed != nullptr) return Fail(std::string(run.failed) + " (" + Hex(run.failure) + ")");
  if (!run.finalState) return Fail("the run reported no final state");
  return run.finalState->state == vnJobMgr::kJobStateDone ? 0 : 1;
}

}  // namespace vnhost

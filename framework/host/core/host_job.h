// HostJob is the host's job object (vnJobMgr::IJob) that the host hands to a job worker:
// it gives out the job's data (IJobData with one 32-bit value), records every state the
// worker reports, tells a listener of each as it arrives, and lets the host wait for the
// run's final state. Its data can be made unreadable, so a worker's handling of that can
// be driven. Reference-counted; any thread may call it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "IJob.h"
#include "framework/host/core/host_object.h"
#include "winplat/types.h"

namespace vnhost {

// One state a worker reported.
struct JobState {
  uint32_t state = 0;
  HRESULT result = S_OK;

  bool operator==(const JobState& other) const {
    return state == other.state && result == other.result;
  }
};

// True for the states that end a run (done, failed).
bool IsFinalJobState(uint32_t state);

// The name a person reads for a job state: "running", "failed", "done" or "unknown".
const char* JobStateName(uint32_t state);

class HostJob final : public HostObject<vnJobMgr::IJob> {
 public:
  using StateListener = std::function<void(const JobState&)>;

  // A new job whose data holds `dataValue`, with one reference for the caller.
  static HostJob* Create(uint32_t dataValue);

  // The job's data, or the failure set by FailJobData.
  HRESULT GetJobData(vnJobMgr::IJobData** data) override;
  // Records the state and tells the listener; S_OK.
  HRESULT SetState(uint32_t state, HRESULT result) override;
  // E_NOTIMPL: the host starts its jobs itself.
  HRESULT StartJob(uint32_t value1, uint32_t value2, uint32_t value3) override;

  // Calls `listener` with every state reported from now on, on the reporting thread.
  void SetStateListener(StateListener listener);
  // Makes GetJobData answer `failure` (S_OK: hand out the data again).
  void FailJobData(HRESULT failure);
  // Makes the data's GetValue answer false.
  void MakeValueUnreadable();

  // Every state reported so far, in order.
  std::vector<JobState> States() const;
  // Waits up to `timeout` for a final state; the first final state, or none.
  std::optional<JobState> WaitForFinalState(std::chrono::milliseconds timeout) const;

 private:
  explicit HostJob(uint32_t dataValue) : dataValue_(dataValue) {}
  ~HostJob() override = default;

  const uint32_t dataValue_;
  mutable std::mutex lock_;
  mutable std::condition_variable stateReported_;
  std::vector<JobState> states_;  // guarded by lock_
  StateListener listener_;        // guarded by lock_
  HRESULT jobDataFailure_ = S_OK;  // guarded by lock_
  bool valueUnreadable_ = false;   // guarded by lock_
};

}  // namespace vnhost

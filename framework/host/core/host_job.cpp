#include "framework/host/core/host_job.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vnhost {

namespace {

// The data of one host job: a value, or none when it is unreadable.
class HostJobData final : public HostObject<vnJobMgr::IJobData> {
 public:
  explicit HostJobData(std::optional<uint32_t> value) : value_(value) {}

  bool GetValue(uint32_t* value) override {
    if (value == nullptr || !value_) return false;
    *value = *value_;
    return true;
  }

 private:
  ~HostJobData() override = default;

  const std::optional<uint32_t> value_;
};

}  // namespace

bool IsFinalJobState(uint32_t state) {
  return state == vnJobMgr::kJobStateDone || state == vnJobMgr::kJobStateFailed;
}

const char* JobStateName(uint32_t state) {
  switch (state) {
    case vnJobMgr::kJobStateRunning:
      return "running";
    case vnJobMgr::kJobStateFailed:
      return "failed";
    case vnJobMgr::kJobStateDone:
      return "done";
    default:
      return "unknown";
  }
}

HostJob* HostJob::Create(uint32_t dataValue) { return new (std::nothrow) HostJob(dataValue); }

HRESULT HostJob::GetJobData(vnJobMgr::IJobData** data) {
  if (data == nullptr) return E_INVALIDARG;
  *data = nullptr;
  std::optional<uint32_t> value;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (jobDataFailure_ < 0) return jobDataFailure_;
    if (!valueUnreadable_) value = dataValue_;
  }
  *data = new (std::nothrow) HostJobData(value);
  return *data != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT HostJob::SetState(uint32_t state, HRESULT result) {
  const JobState reported{state, result};
  StateListener listener;
  {
    std::lock_guard<std::mutex> hold(lock_);
    states_.push_back(reported);
    listener = listener_;
  }
  if (listener) listener(reported);
  stateReported_.notify_all();
  return S_OK;
}

HRESULT HostJob::StartJob(uint32_t, uint32_t, uint32_t) { return E_NOTIMPL; }

void HostJob::SetStateListener(StateListener listener) {
  std::lock_guard<std::mutex> hold(lock_);
  listener_ = std::move(listener);
}

void HostJob::FailJobData(HRESULT failure) {
  std::lock_guard<std::mutex> hold(lock_);
  jobDataFailure_ = failure;
}

void HostJob::MakeValueUnreadable() {
  std::lock_guard<std::mutex> hold(lock_);
  valueUnreadable_ = true;
}

std::vector<JobState> HostJob::States() const {
  std::lock_guard<std::mutex> hold(lock_);
  return states_;
}

std::optional<JobState> HostJob::WaitForFinalState(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> hold(lock_);
  const auto final = [this] {
    return std::find_if(states_.begin(), states_.end(),
                        [](const JobState& s) { return IsFinalJobState(s.state); });
  };
  if (!stateReported_.wait_for(hold, timeout, [&] { return final() != states_.end(); })) {
    return std::nullopt;
  }
  return *final();
}

}  // namespace vnhost

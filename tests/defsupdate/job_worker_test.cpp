// The job-worker protocol both workers share: interface identity, the hand-over and
// dropping of the job, one run per Start on the worker's thread, the states a run
// reports and on which job, and a worker released while its run is in progress.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <vector>

#include "IWorker.h"
#include "core_module.h"
#include "defsupdate/defs_update_worker.h"
#include "defsupdate/job_worker.h"
#include "frame/factory.h"
#include "framework/host/core/host_job.h"
#include "machine_root.h"
#include "polling.h"
#include "winplat/sync.h"

namespace {

using vnhost::HostJob;
using vnhost::JobState;

constexpr JobState kRunning{vnJobMgr::kJobStateRunning, S_OK};

// A worker whose work is the test's: it waits on a gate (or the thread's exit event),
// counts its runs and gives the result the test chose.
class TestWorker : public CJobWorker {
 public:
  enum class Wait { kNone, kGate, kExitEvent };

  Wait wait = Wait::kNone;
  HRESULT result = S_OK;
  bool reportOnHeldJob = false;
  std::atomic<int> runs{0};
  std::promise<void> gate;
  std::shared_future<void> gateOpened = gate.get_future().share();

  // One run on the calling thread.
  void RunHere() { static_cast<vnLib::CThread&>(*this).Run(); }
  // Waits for the worker's thread to end.
  bool WaitForRunEnd() { return WaitForExit(vntest::kPatienceMs); }

 protected:
  HRESULT DoWork() override {
    ++runs;
    if (wait == Wait::kGate) gateOpened.wait();
    if (wait == Wait::kExitEvent) WaitForSingleObject(GetExitEvent(), INFINITE);
    return result;
  }
  void ReportRunFinished(vnJobMgr::IJob* job, HRESULT finished) override {
    if (reportOnHeldJob) {
      ReportFinalStateOnHeldJob(finished);
    } else {
      CJobWorker::ReportRunFinished(job, finished);
    }
  }
};

// Objects made through the factory, as the host makes them, with one reference each.
template <class T>
T* Make() {
  CTalFactoryImpl<T> factory;
  void* object = nullptr;
  EXPECT_EQ(factory.CreateInstance(&vnJobMgr::IID_Worker, &object), VN_OK);
  return static_cast<T*>(static_cast<vnJobMgr::IWorker*>(object));
}

struct JobRef {
  HostJob* job;
  explicit JobRef(uint32_t value = 0) : job(HostJob::Create(value)) {}
  ~JobRef() { EXPECT_EQ(job->Release(), 0); }
  HostJob* operator->() const { return job; }
};

class JobWorkerTest : public vntest::MachineRootTest {
 protected:
  void SetUp() override { ASSERT_TRUE(vntest::BindCoreModule()); }
};

TEST_F(JobWorkerTest, AnswersTheWorkerAndNilIdsWithOnePointerAndNothingElse) {
  TestWorker* worker = Make<TestWorker>();
  vnJobMgr::IWorker* self = worker;
  for (const _TALGUID* iid : {&vnJobMgr::IID_Worker, &IID_TalBase}) {
    void* answered = nullptr;
    EXPECT_EQ(worker->QueryInterface(iid, &answered), VN_OK);
    EXPECT_EQ(answered, self);
    worker->Release();
  }
  const _TALGUID other = {
      0x3337777B, 0x3DC7, 0x4654, {0x85, 0x10, 0x9B, 0x7F, 0x8E, 0x6D, 0x26, 0x87}};
  void* answered = self;
  EXPECT_EQ(worker->QueryInterface(&other, &answered), VN_E_NOINTERFACE);
  EXPECT_EQ(answered, nullptr);
  EXPECT_EQ(worker->QueryInterface(&IID_TalBase, nullptr), VN_E_INVALIDARG);
  EXPECT_EQ(worker->Release(), 0);
}

TEST_F(JobWorkerTest, CreateKeepsOneJobAndNullKeepsTheOneHeld) {
  TestWorker* worker = Make<TestWorker>();
  JobRef first, second;
  EXPECT_EQ(worker->Create(first.job), S_OK);
  EXPECT_EQ(first->References(), 2);
  EXPECT_EQ(worker->Create(nullptr), E_INVALIDARG);
  EXPECT_EQ(first->References(), 2);
  worker->RunHere();
  EXPECT_EQ(first->States().size(), 2u);

  EXPECT_EQ(worker->Create(second.job), S_OK);
  EXPECT_EQ(first->References(), 1);
  EXPECT_EQ(second->References(), 2);
  EXPECT_EQ(worker->Stop(), S_OK);
  EXPECT_EQ(second->References(), 1);
  EXPECT_EQ(worker->Release(), 0);
}

TEST_F(JobWorkerTest, StartNeedsAJobAndStopAlwaysSucceedsAndDropsIt) {
  TestWorker* worker = Make<TestWorker>();
  EXPECT_EQ(worker->Start(), E_FAIL);
  EXPECT_EQ(worker->Stop(), S_OK);  // never started
  JobRef job;
  ASSERT_EQ(worker->Create(job.job), S_OK);
  EXPECT_EQ(worker->Stop(), S_OK);
  EXPECT_EQ(job->References(), 1);
  EXPECT_EQ(worker->Start(), E_FAIL);
  EXPECT_EQ(worker->runs, 0);
  EXPECT_TRUE(job->States().empty());
  EXPECT_EQ(worker->Release(), 0);
}

TEST_F(JobWorkerTest, ARunWithoutAJobReportsNothing) {
  TestWorker* worker = Make<TestWorker>();
  worker->RunHere();
  EXPECT_EQ(worker->runs, 0);
  EXPECT_EQ(worker->Release(), 0);
}

TEST_F(JobWorkerTest, ARunReportsRunningThenDoneOrFailedWithItsResult) {
  for (const HRESULT result : {S_OK, S_FALSE, E_FAIL, STG_E_FILENOTFOUND}) {
    TestWorker* worker = Make<TestWorker>();
    worker->result = result;
    JobRef job;
    ASSERT_EQ(worker->Create(job.job), S_OK);
    ASSERT_EQ(worker->Start(), S_OK);
    const auto final = job->WaitForFinalState(vntest::kPatience);
    ASSERT_TRUE(final);
    const uint32_t expected = result < 0 ? vnJobMgr::kJobStateFailed : vnJobMgr::kJobStateDone;
    EXPECT_EQ(job->States(), (std::vector<JobState>{kRunning, {expected, result}}));
    EXPECT_EQ(worker->Stop(), S_OK);
    EXPECT_EQ(worker->Release(), 0);
  }
}

TEST_F(JobWorkerTest, StartDuringARunStartsNoSecondRunAndAFinishedWorkerRunsAgain) {
  TestWorker* worker = Make<TestWorker>();
  worker->wait = TestWorker::Wait::kGate;
  JobRef job;
  ASSERT_EQ(worker->Create(job.job), S_OK);
  ASSERT_EQ(worker->Start(), S_OK);
  ASSERT_TRUE(vntest::WaitUntil([&] { return worker->runs == 1; }));
  EXPECT_EQ(worker->Start(), S_OK);
  worker->gate.set_value();
  ASSERT_TRUE(job->WaitForFinalState(vntest::kPatience));
  ASSERT_TRUE(worker->WaitForRunEnd());
  EXPECT_EQ(worker->runs, 1);
  EXPECT_EQ(job->States().size(), 2u);

  // The thread has ended but was never joined by a Stop: Start makes a new one.
  ASSERT_EQ(worker->Start(), S_OK);
  ASSERT_TRUE(worker->WaitForRunEnd());
  EXPECT_EQ(worker->runs, 2);
  EXPECT_EQ(job->States().size(), 4u);
  EXPECT_EQ(worker->Stop(), S_OK);
  EXPECT_EQ(worker->Release(), 0);
}

TEST_F(JobWorkerTest, TheFinalStateGoesToTheJobTakenOrToTheJobHeldWhenTheRunEnds) {
  for (const bool onHeldJob : {false, true}) {
    TestWorker* worker = Make<TestWorker>();
    worker->wait = TestWorker::Wait::kGate;
    worker->reportOnHeldJob = onHeldJob;
    JobRef taken, replacement;
    ASSERT_EQ(worker->Create(taken.job), S_OK);
    ASSERT_EQ(worker->Start(), S_OK);
    ASSERT_TRUE(vntest::WaitUntil([&] { return worker->runs == 1; }));
    ASSERT_EQ(worker->Create(replacement.job), S_OK);
    worker->gate.set_value();
    ASSERT_TRUE(worker->WaitForRunEnd());
    const JobState done{vnJobMgr::kJobStateDone, S_OK};
    if (onHeldJob) {
      EXPECT_EQ(taken->States(), std::vector<JobState>{kRunning});
      EXPECT_EQ(replacement->States(), std::vector<JobState>{done});
    } else {
      EXPECT_EQ(taken->States(), (std::vector<JobState>{kRunning, done}));
      EXPECT_TRUE(replacement->States().empty());
    }
    EXPECT_EQ(worker->Stop(), S_OK);
    EXPECT_EQ(worker->Release(), 0);
  }
}

TEST_F(JobWorkerTest, StopEndsARunWaitingOnTheExitEventAndReleasingARunningWorkerJoinsIt) {
  for (const bool releaseOnly : {false, true}) {
    TestWorker* worker = Make<TestWorker>();
    worker->wait = TestWorker::Wait::kExitEvent;
    worker->result = E_ABORT;
    JobRef job;
    ASSERT_EQ(worker->Create(job.job), S_OK);
    ASSERT_EQ(worker->Start(), S_OK);
    ASSERT_TRUE(vntest::WaitUntil([&] { return worker->runs == 1; }));
    if (!releaseOnly) {
      EXPECT_EQ(worker->Stop(), S_OK);
    }
    EXPECT_EQ(worker->Release(), 0);
    // The run had ended and reported before the call returned.
    EXPECT_EQ(job->States(),
              (std::vector<JobState>{kRunning, {vnJobMgr::kJobStateFailed, E_ABORT}}));
    EXPECT_EQ(job->References(), 1);
  }
}

class DefsUpdateWorkerTest : public JobWorkerTest {
 protected:
  // Runs the definitions worker once on the job and returns what the job saw.
  std::vector<JobState> RunOnce(HostJob* job) {
    CDefsUpdateWorker* worker = Make<CDefsUpdateWorker>();
    EXPECT_EQ(worker->Create(job), S_OK);
    EXPECT_EQ(worker->Start(), S_OK);
    EXPECT_EQ(worker->Stop(), S_OK);  // waits for the run
    EXPECT_EQ(worker->Release(), 0);
    return job->States();
  }
};

TEST_F(DefsUpdateWorkerTest, JobDataValueTwoEndsTheRunWithoutAState) {
  JobRef job(CDefsUpdateWorker::kSkipJobValue);
  EXPECT_TRUE(RunOnce(job.job).empty());
}

TEST_F(DefsUpdateWorkerTest, JobDataThatCannotBeReadLetsTheRunGoOn) {
  JobRef failing, unreadable, other(3);
  failing->FailJobData(E_FAIL);
  unreadable->MakeValueUnreadable();
  for (HostJob* job : {failing.job, unreadable.job, other.job}) {
    const std::vector<JobState> states = RunOnce(job);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0], kRunning);
    EXPECT_TRUE(vnhost::IsFinalJobState(states[1].state));
  }
}

TEST_F(DefsUpdateWorkerTest, NotificationSlotsAreNotImplemented) {
  CDefsUpdateWorker* worker = Make<CDefsUpdateWorker>();
  for (const uint32_t value : {0u, 1u, 0xFFFFFFFFu}) {
    EXPECT_EQ(worker->Complete(value), E_NOTIMPL);
    EXPECT_EQ(worker->Notify7(value), E_NOTIMPL);
    EXPECT_EQ(worker->Notify8(value), E_NOTIMPL);
    EXPECT_EQ(worker->OnClientCommand(value, value, value), E_NOTIMPL);
  }
  EXPECT_EQ(worker->Release(), 0);
}

}  // namespace

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "machine_root.h"
#include "polling.h"
#include "winplat/winplat.h"

namespace {

using namespace std::chrono_literals;
using vntest::ChildChannel;
using vntest::ChildProcess;
using vntest::kPatience;
using vntest::kPatienceMs;
using vntest::WaitForWaiters;

class NamedObjects : public vntest::MachineRootTest {};

// A child that takes the named mutex, reports "held" and ends on "die" without
// releasing it.
int HoldMutexUntilTold(ChildChannel& channel) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"LockGKRXConfig");
  if (!mutex || GetLastError() != ERROR_SUCCESS) return 1;
  channel.Report("held");
  return channel.WaitForCommand() == "die" ? 0 : 2;
}

TEST_F(NamedObjects, MutexHeldByAChildTimesOutThenIsAbandonedByItsDeath) {
  ChildProcess child(HoldMutexUntilTold);
  ASSERT_EQ(child.NextReport(kPatience), "held");

  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, u"LockGKRXConfig");
  ASSERT_NE(mutex, nullptr);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(mutex, 50), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);

  child.Send("die");
  EXPECT_EQ(child.Join(), 0);
  EXPECT_EQ(WaitForSingleObject(mutex, kPatienceMs), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // abandoned only once
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST_F(NamedObjects, KilledOwnerReleasesAWaitInProgress) {
  ChildProcess child(HoldMutexUntilTold);
  ASSERT_EQ(child.NextReport(kPatience), "held");
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, u"LockGKRXConfig");
  ASSERT_NE(mutex, nullptr);
  std::thread killer([&] {
    WaitForWaiters(mutex, 1);
    child.Kill();
  });
  EXPECT_EQ(WaitForSingleObject(mutex, kPatienceMs), WAIT_ABANDONED);
  killer.join();
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

// A child that opens the named event, reports "waiting", waits up to timeoutMs and
// reports how the wait ended.
ChildProcess::Body WaitOnEvent(DWORD timeoutMs) {
  return [timeoutMs](ChildChannel& channel) {
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, u"NewGKRXConfig");
    if (!event) return 1;
    channel.Report("waiting");
    const DWORD result = WaitForSingleObject(event, timeoutMs);
    channel.Report(result == WAIT_OBJECT_0  ? "woke"
                   : result == WAIT_TIMEOUT ? "timeout"
                                            : "failed");
    return 0;
  };
}

TEST_F(NamedObjects, PulseWakesTheWaitingChildButNotALaterOne) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, u"NewGKRXConfig");
  ASSERT_NE(event, nullptr);
  ChildProcess early(WaitOnEvent(kPatienceMs));
  ASSERT_EQ(early.NextReport(kPatience), "waiting");
  ASSERT_TRUE(WaitForWaiters(event, 1));
  ASSERT_TRUE(PulseEvent(event));
  EXPECT_EQ(early.NextReport(kPatience), "woke");

  ChildProcess late(WaitOnEvent(200));
  ASSERT_EQ(late.NextReport(kPatience), "waiting");
  EXPECT_EQ(late.NextReport(kPatience), "timeout");
  EXPECT_EQ(early.Join(), 0);
  EXPECT_EQ(late.Join(), 0);
  CloseHandle(event);
}

TEST_F(NamedObjects, CreateOpensOpenNeverCreatesAndNamesLiveWithTheirHandles) {
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"vnSetMgr_Running"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"vnSetMgr_Running"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  ChildProcess creator([](ChildChannel& channel) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"vnSetMgr_Running");
    channel.Report(mutex && GetLastError() == ERROR_SUCCESS ? "created" : "failed");
    return channel.WaitForCommand() == "close" && CloseHandle(mutex) ? 0 : 1;
  });
  ASSERT_EQ(creator.NextReport(kPatience), "created");

  HANDLE opened = CreateMutexW(nullptr, TRUE, u"vnSetMgr_Running");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);  // initialOwner was ignored
  EXPECT_TRUE(ReleaseMutex(opened));
  EXPECT_FALSE(ReleaseMutex(opened));
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"vnSetMgr_Running"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);  // the name belongs to a mutex

  // The creator's handle goes; the parent's keeps the name alive.
  creator.Send("close");
  EXPECT_EQ(creator.Join(), 0);
  HANDLE again = OpenMutexW(SYNCHRONIZE, FALSE, u"vnSetMgr_Running");
  EXPECT_NE(again, nullptr);
  CloseHandle(again);
  CloseHandle(opened);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"vnSetMgr_Running"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // A process that ends without closing holds the name no longer.
  ChildProcess dies([](ChildChannel& channel) {
    channel.Report(CreateEventW(nullptr, TRUE, FALSE, u"Orphan") ? "created" : "failed");
    return 0;
  });
  ASSERT_EQ(dies.NextReport(kPatience), "created");
  dies.Join();
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"Orphan"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(NamedObjects, FortyProcessesHoldOneNameAndEachTakesTheMutexInTurn) {
  constexpr int kProcesses = 40;
  HANDLE start = CreateEventW(nullptr, TRUE, FALSE, u"NewGKRXConfig");
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"LockGKRXConfig");
  ASSERT_NE(start, nullptr);
  ASSERT_NE(mutex, nullptr);
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int i = 0; i < kProcesses; ++i) {
    children.push_back(std::make_unique<ChildProcess>([](ChildChannel& channel) {
      HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, u"NewGKRXConfig");
      HANDLE lock = OpenMutexW(SYNCHRONIZE, FALSE, u"LockGKRXConfig");
      if (!event || !lock) return 1;
      channel.Report("open");
      if (WaitForSingleObject(event, kPatienceMs) != WAIT_OBJECT_0) return 2;
      if (WaitForSingleObject(lock, kPatienceMs) != WAIT_OBJECT_0 || !ReleaseMutex(lock)) return 3;
      channel.Report("took");
      return channel.WaitForCommand() == "end" ? 0 : 4;
    }));
  }
  for (auto& child : children) ASSERT_EQ(child->NextReport(kPatience), "open");
  ASSERT_TRUE(WaitForWaiters(start, kProcesses));
  // The parent lets go of the mutex's name; the children's handles keep it.
  CloseHandle(mutex);
  ASSERT_TRUE(SetEvent(start));
  for (auto& child : children) EXPECT_EQ(child->NextReport(kPatience), "took");
  HANDLE reopened = OpenMutexW(SYNCHRONIZE, FALSE, u"LockGKRXConfig");
  EXPECT_NE(reopened, nullptr);
  CloseHandle(reopened);
  for (auto& child : children) {
    child->Send("end");
    EXPECT_EQ(child->Join(), 0);
  }
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"LockGKRXConfig"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  CloseHandle(start);
}

TEST_F(NamedObjects, NamesOfTwoMachineRootsNeverMeet) {
  HANDLE first = CreateEventW(nullptr, TRUE, TRUE, u"Shared");
  ASSERT_NE(first, nullptr);
  {
    vntest::ScopedMachineRoot other;
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"Shared"), nullptr);
    HANDLE second = CreateEventW(nullptr, TRUE, FALSE, u"Shared");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
    CloseHandle(second);
  }
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
  HANDLE reopened = OpenEventW(SYNCHRONIZE, FALSE, u"Shared");
  EXPECT_NE(reopened, nullptr);
  CloseHandle(reopened);
  CloseHandle(first);
}

}  // namespace

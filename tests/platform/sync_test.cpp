#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "machine_root.h"
#include "polling.h"
#include "winplat/wait_diagnostics.h"
#include "winplat/winplat.h"

namespace {

using namespace std::chrono_literals;
using vntest::kPatienceMs;
using vntest::WaitForWaiters;
using vntest::WaitUntil;

// Closes a handle at the end of a scope.
struct Handle {
  explicit Handle(HANDLE value) : value(value) {}
  ~Handle() {
    if (value) CloseHandle(value);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE value;
};

TEST(Events, ManualAndAutoResetSemantics) {
  Handle manual(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Handle automatic(CreateEventW(nullptr, FALSE, TRUE, nullptr));
  ASSERT_NE(manual.value, nullptr);
  ASSERT_NE(automatic.value, nullptr);

  EXPECT_EQ(WaitForSingleObject(manual.value, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(manual.value));
  EXPECT_EQ(WaitForSingleObject(manual.value, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual.value, 0), WAIT_OBJECT_0);  // stays set
  ASSERT_TRUE(ResetEvent(manual.value));
  EXPECT_EQ(WaitForSingleObject(manual.value, 0), WAIT_TIMEOUT);

  EXPECT_EQ(WaitForSingleObject(automatic.value, 0), WAIT_OBJECT_0);  // initially set
  EXPECT_EQ(WaitForSingleObject(automatic.value, 0), WAIT_TIMEOUT);   // consumed

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(automatic.value, 30), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(Events, SetWakesOneAutoWaiterOrEveryManualWaiter) {
  for (const BOOL manualReset : {FALSE, TRUE}) {
    Handle event(CreateEventW(nullptr, manualReset, FALSE, nullptr));
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
      waiters.emplace_back([&] {
        if (WaitForSingleObject(event.value, kPatienceMs) == WAIT_OBJECT_0) ++woken;
      });
    }
    EXPECT_TRUE(WaitForWaiters(event.value, 3));
    SetEvent(event.value);
    if (!manualReset) {
      EXPECT_EQ(winplat::WaitersOn(event.value), 2);  // one released, two still waiting
      EXPECT_TRUE(WaitUntil([&] { return woken.load() == 1; }));
      EXPECT_EQ(WaitForSingleObject(event.value, 0), WAIT_TIMEOUT);  // the waiter consumed it
      SetEvent(event.value);
      SetEvent(event.value);
    }
    for (std::thread& waiter : waiters) waiter.join();
    EXPECT_EQ(woken.load(), 3) << "manual " << manualReset;
  }
}

TEST(Events, PulseWakesOnlyThePresentWaitersAndLeavesTheEventReset) {
  for (const BOOL manualReset : {TRUE, FALSE}) {
    Handle event(CreateEventW(nullptr, manualReset, FALSE, nullptr));
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
      waiters.emplace_back([&] {
        if (WaitForSingleObject(event.value, kPatienceMs) == WAIT_OBJECT_0) ++woken;
      });
    }
    EXPECT_TRUE(WaitForWaiters(event.value, 2));
    EXPECT_TRUE(PulseEvent(event.value));
    const int released = manualReset ? 2 : 1;
    EXPECT_EQ(winplat::WaitersOn(event.value), 2 - released);
    EXPECT_EQ(WaitForSingleObject(event.value, 0), WAIT_TIMEOUT);  // a later waiter stays
    EXPECT_TRUE(WaitUntil([&] { return woken.load() == released; }));
    if (!manualReset) SetEvent(event.value);  // lets the one the pulse passed by go
    for (std::thread& waiter : waiters) waiter.join();
    EXPECT_EQ(woken.load(), 2);
  }
  Handle unwatched(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  PulseEvent(unwatched.value);
  EXPECT_EQ(WaitForSingleObject(unwatched.value, 0), WAIT_TIMEOUT);
}

TEST(Waits, WaitersOnCountsTheWaitsStillOpen) {
  Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  EXPECT_EQ(winplat::WaitersOn(event.value), 0);
  std::thread waiter([&] { WaitForSingleObject(event.value, kPatienceMs); });
  EXPECT_TRUE(WaitForWaiters(event.value, 1));
  SetEvent(event.value);
  EXPECT_EQ(winplat::WaitersOn(event.value), 0);  // satisfied, awake or not
  waiter.join();
  EXPECT_EQ(winplat::WaitersOn(reinterpret_cast<HANDLE>(0x7FF0)), -1);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Waits, WaitAnyTakesTheLowestSignalledIndexOnly) {
  Handle first(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  Handle second(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  Handle third(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  const HANDLE set[] = {first.value, second.value, third.value};
  SetEvent(third.value);
  SetEvent(second.value);
  EXPECT_EQ(WaitForMultipleObjects(3, set, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForSingleObject(third.value, 0), WAIT_OBJECT_0);  // left untouched
  EXPECT_EQ(WaitForMultipleObjects(3, set, FALSE, 0), WAIT_TIMEOUT);

  std::thread setter([&] {
    if (WaitForWaiters(third.value, 1)) SetEvent(third.value);
  });
  EXPECT_EQ(WaitForMultipleObjects(3, set, FALSE, kPatienceMs), WAIT_OBJECT_0 + 2);
  setter.join();
}

TEST(Waits, WaitAllTakesEverythingAtOnce) {
  Handle event(CreateEventW(nullptr, FALSE, TRUE, nullptr));
  Handle mutex(CreateMutexW(nullptr, FALSE, nullptr));
  Handle held(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Handle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const HANDLE set[] = {event.value, mutex.value};
  std::thread holder([&] {
    WaitForSingleObject(mutex.value, kPatienceMs);
    SetEvent(held.value);
    // Lets go once the wait-all below waits for the mutex.
    WaitForSingleObject(release.value, kPatienceMs);
    WaitForWaiters(mutex.value, 1);
    ReleaseMutex(mutex.value);
  });
  EXPECT_EQ(WaitForSingleObject(held.value, kPatienceMs), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(2, set, TRUE, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(event.value, 0), WAIT_OBJECT_0);  // not consumed by the failed try
  SetEvent(event.value);
  SetEvent(release.value);
  EXPECT_EQ(WaitForMultipleObjects(2, set, TRUE, kPatienceMs), WAIT_OBJECT_0);
  holder.join();
  EXPECT_EQ(WaitForSingleObject(event.value, 0), WAIT_TIMEOUT);  // consumed with the mutex
  EXPECT_TRUE(ReleaseMutex(mutex.value));

  const HANDLE twice[] = {event.value, event.value};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Waits, BadArgumentsFail) {
  Handle event(CreateEventW(nullptr, TRUE, TRUE, nullptr));
  const HANDLE bogus = reinterpret_cast<HANDLE>(0x7FF0);
  EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForMultipleObjects(0, &event.value, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, event.value);
  EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(tooMany.size()), tooMany.data(), FALSE, 0),
            WAIT_FAILED);
  EXPECT_FALSE(SetEvent(bogus));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  Handle mutex(CreateMutexW(nullptr, FALSE, nullptr));
  EXPECT_FALSE(SetEvent(mutex.value));  // not an event
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Tables, ThousandsOfObjectsAndHundredsOfBlockedWaitsFitUntilTheRealLimit) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  constexpr int kWaiters = 300;
  std::vector<std::thread> waiters;
  std::atomic<int> woken{0};
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&] {
      if (WaitForSingleObject(event, vntest::kPatienceMs) == WAIT_OBJECT_0) ++woken;
    });
  }
  ASSERT_TRUE(vntest::WaitForWaiters(event, kWaiters));
  ASSERT_TRUE(SetEvent(event));
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(woken, kWaiters);

  // Unnamed objects are made until the table's limit, which is far past a thousand and
  // refused with ERROR_NO_SYSTEM_RESOURCES; closing them frees their places.
  std::vector<HANDLE> objects;
  for (HANDLE made; (made = CreateEventW(nullptr, FALSE, FALSE, nullptr)) != nullptr;) {
    objects.push_back(made);
  }
  EXPECT_EQ(GetLastError(), ERROR_NO_SYSTEM_RESOURCES);
  EXPECT_GT(objects.size(), 60000u);
  for (HANDLE object : objects) CloseHandle(object);
  HANDLE again = CreateMutexW(nullptr, FALSE, nullptr);
  EXPECT_NE(again, nullptr);
  CloseHandle(again);
  CloseHandle(event);
}

TEST(Mutexes, RecursiveOwnershipAndAbandonmentByAThread) {
  Handle mutex(CreateMutexW(nullptr, TRUE, nullptr));
  EXPECT_EQ(WaitForSingleObject(mutex.value, 0), WAIT_OBJECT_0);  // re-entrant
  std::thread other([&] {
    EXPECT_EQ(WaitForSingleObject(mutex.value, 20), WAIT_TIMEOUT);
    EXPECT_FALSE(ReleaseMutex(mutex.value));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  });
  other.join();
  EXPECT_TRUE(ReleaseMutex(mutex.value));
  EXPECT_TRUE(ReleaseMutex(mutex.value));
  EXPECT_FALSE(ReleaseMutex(mutex.value));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

  // A thread that ends while owning it abandons it to the next waiter, once.
  std::thread owner([&] { EXPECT_EQ(WaitForSingleObject(mutex.value, 0), WAIT_OBJECT_0); });
  owner.join();
  EXPECT_EQ(WaitForSingleObject(mutex.value, kPatienceMs), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex.value));
  EXPECT_EQ(WaitForSingleObject(mutex.value, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex.value));
}

// What a thread is given: the value it returns once go is set.
struct AnswerWhenTold {
  HANDLE go;
  DWORD value;
};

DWORD Answer(void* parameter) {
  const auto* answer = static_cast<const AnswerWhenTold*>(parameter);
  WaitForSingleObject(answer->go, kPatienceMs);
  return answer->value;
}

TEST(Threads, HandlesAreSignalledWhenTheThreadEnds) {
  Handle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  AnswerWhenTold answer{go.value, 7};
  DWORD id = 0;
  Handle thread(CreateThread(nullptr, 0, Answer, &answer, 0, &id));
  ASSERT_NE(thread.value, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread.value, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread.value, 0), WAIT_TIMEOUT);
  SetEvent(go.value);
  EXPECT_EQ(WaitForSingleObject(thread.value, kPatienceMs), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(thread.value, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(CreateThread(nullptr, 0, Answer, &answer, CREATE_SUSPENDED, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CriticalSections, AreReentrantAndExclusive) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  std::thread other([&] { EXPECT_FALSE(TryEnterCriticalSection(&section)); });
  other.join();
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  std::thread after([&] {
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    LeaveCriticalSection(&section);
  });
  after.join();
  DeleteCriticalSection(&section);

  volatile LONG count = 0;
  EXPECT_EQ(InterlockedIncrement(&count), 1);
  EXPECT_EQ(InterlockedDecrement(&count), 0);
  EXPECT_EQ(InterlockedExchange(&count, 5), 0);
  EXPECT_EQ(InterlockedCompareExchange(&count, 9, 4), 5);
  EXPECT_EQ(InterlockedCompareExchange(&count, 9, 5), 5);
  EXPECT_EQ(count, 9);
}

using MixedWaits = vntest::MachineRootTest;

TEST_F(MixedWaits, OneWaitCoversNamedAndUnnamedObjects) {
  Handle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Handle named(CreateEventW(nullptr, FALSE, FALSE, u"MixedWaitEvent"));
  const HANDLE set[] = {stop.value, named.value};
  // Each event is set while the wait over both is under way.
  std::thread setter([&] {
    if (WaitForWaiters(named.value, 1)) SetEvent(named.value);
    if (WaitForWaiters(stop.value, 1)) SetEvent(stop.value);
  });
  EXPECT_EQ(WaitForMultipleObjects(2, set, FALSE, kPatienceMs), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, set, FALSE, kPatienceMs), WAIT_OBJECT_0);
  setter.join();
  EXPECT_EQ(WaitForSingleObject(named.value, 0), WAIT_TIMEOUT);  // consumed once
  EXPECT_EQ(WaitForMultipleObjects(2, set, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

using Handles = vntest::MachineRootTest;

// Threads signal and wait through handles that others close and replace meanwhile, so
// handle values are reused under them. Every call either works or fails with 6; no
// object is used after it was freed (the sanitizer builds watch this), and once the last
// handle is closed the name is gone, so no reference was lost or leaked on the way.
TEST_F(Handles, ClosingHandlesThatOtherThreadsUseFreesEachObjectOnceUnused) {
  constexpr int kHandles = 16;
  constexpr int kUsers = 4;
  constexpr int kClosers = 2;
  constexpr int kCalls = 20000;
  constexpr int kReplacements = 3000;
  auto make = [](int i) {
    return i % 2 ? CreateEventW(nullptr, FALSE, FALSE, u"HandleChurnEvent")
                 : CreateMutexW(nullptr, FALSE, u"HandleChurnMutex");
  };
  std::array<std::atomic<HANDLE>, kHandles> handles;
  for (int i = 0; i < kHandles; ++i) handles[i] = make(i);
  std::atomic<int> unexpected{0};
  std::vector<std::thread> threads;
  for (int user = 0; user < kUsers; ++user) {
    threads.emplace_back([&, user] {
      for (int call = 0; call < kCalls; ++call) {
        const HANDLE handle = handles[(call * 7 + user) % kHandles].load();
        const DWORD result = WaitForSingleObject(handle, 0);
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0) {
          if (!ReleaseMutex(handle) && GetLastError() != ERROR_INVALID_HANDLE &&
              GetLastError() != ERROR_NOT_OWNER) {
            ++unexpected;
          }
        } else if (result == WAIT_FAILED && GetLastError() != ERROR_INVALID_HANDLE) {
          ++unexpected;
        }
        if (!SetEvent(handle) && GetLastError() != ERROR_INVALID_HANDLE) ++unexpected;
      }
    });
  }
  for (int closer = 0; closer < kClosers; ++closer) {
    threads.emplace_back([&, closer] {
      for (int round = 0; round < kReplacements; ++round) {
        const int index = (round * kClosers + closer) % kHandles;
        if (!CloseHandle(handles[index].exchange(make(index)))) ++unexpected;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(unexpected, 0);

  for (auto& handle : handles) EXPECT_TRUE(CloseHandle(handle.load()));
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"HandleChurnEvent"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"HandleChurnMutex"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// A wait that sleeps holds its objects itself: closing its handles returns at once, the
// wait goes on, and the objects (here 64, the most one wait takes) are freed after it.
TEST_F(Handles, ASleepingWaitDoesNotHoldUpTheCloseOfItsHandles) {
  std::vector<HANDLE> waited;
  std::vector<std::u16string> names;
  for (DWORD i = 0; i < MAXIMUM_WAIT_OBJECTS; ++i) {
    names.push_back(u"SleepingWait" + std::u16string(1, static_cast<char16_t>(u'A' + i)));
    waited.push_back(CreateEventW(nullptr, FALSE, FALSE, names.back().c_str()));
    ASSERT_NE(waited.back(), nullptr);
  }
  Handle last(OpenEventW(SYNCHRONIZE, FALSE, names.back().c_str()));
  DWORD result = WAIT_FAILED;
  std::thread waiter([&] {
    result = WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, waited.data(), FALSE, kPatienceMs);
  });
  ASSERT_TRUE(WaitForWaiters(last.value, 1));
  for (HANDLE handle : waited) EXPECT_TRUE(CloseHandle(handle));
  EXPECT_EQ(winplat::WaitersOn(last.value), 1);  // still waiting after every close
  {
    Handle first(OpenEventW(SYNCHRONIZE, FALSE, names.front().c_str()));
    EXPECT_NE(first.value, nullptr);  // kept by the wait alone
  }
  ASSERT_TRUE(SetEvent(last.value));
  waiter.join();
  EXPECT_EQ(result, WAIT_OBJECT_0 + MAXIMUM_WAIT_OBJECTS - 1);
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, names.front().c_str()), nullptr);  // freed after it
}

// A child forked while another thread of the parent is inside a call on a handle can
// close that handle: what the other thread was using does not outlive it in the child.
TEST_F(Handles, AChildForkedDuringACallOfAnotherThreadClosesThatHandle) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(u"/*", &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::atomic<bool> stop{false};
  std::thread user([&] {
    while (!stop) FindNextFileW(search, &found);
  });
  int failures = 0;
  for (int child = 0; child < 20; ++child) {
    vntest::ChildProcess closer(
        [search](vntest::ChildChannel&) { return FindClose(search) ? 0 : 1; });
    if (closer.Join() != 0) ++failures;
  }
  stop = true;
  user.join();
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(FindClose(search));
}

}  // namespace

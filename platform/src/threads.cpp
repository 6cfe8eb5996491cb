// Threads, critical sections, interlocked operations and Sleep.
#include <sys/syscall.h>
#include <unistd.h>

#include <future>
#include <system_error>
#include <thread>

#include "kernel_objects.h"
#include "winplat/handles.h"
#include "winplat/lasterror.h"
#include "winplat/sync.h"

using winplat::internal::KernelObject;
using winplat::internal::ObjectKind;
using winplat::internal::ObjectSlot;

namespace {

// Signals the thread object and records the thread's result.
void MarkEnded(const KernelObject& thread, DWORD exitCode) {
  winplat::internal::SegmentLock lock(thread.segment());
  ObjectSlot* slot = thread.Slot();
  if (!slot) return;
  slot->exitCode = exitCode;
  slot->signaled = 1;
  winplat::internal::SatisfyWaiters(thread.segment(), thread.index());
}

}  // namespace

HANDLE CreateThread(SECURITY_ATTRIBUTES*, size_t, LPTHREAD_START_ROUTINE start, void* parameter,
                    DWORD flags, DWORD* threadId) {
  if (!start || (flags & CREATE_SUSPENDED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HANDLE handle = winplat::internal::OpenOrCreateObject(ObjectKind::Thread, nullptr, true,
                                                        [](ObjectSlot& slot) {
                                                          slot.manualReset = 1;
                                                          slot.exitCode = STILL_ACTIVE;
                                                        });
  if (!handle) return nullptr;
  // The running thread holds its own reference, so closing the handle early is harmless.
  std::shared_ptr<KernelObject> object =
      winplat::internal::LookupKernelObject(handle, ObjectKind::Thread);
  std::promise<DWORD> started;
  std::future<DWORD> startedId = started.get_future();
  try {
    std::thread([object, start, parameter, started = std::move(started)]() mutable {
      started.set_value(GetCurrentThreadId());
      MarkEnded(*object, start(parameter));
    }).detach();
  } catch (const std::system_error&) {
    CloseHandle(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const DWORD id = startedId.get();
  if (threadId) *threadId = id;
  return handle;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
  const std::shared_ptr<KernelObject> thread =
      winplat::internal::LookupKernelObject(handle, ObjectKind::Thread);
  if (!thread) return FALSE;
  if (!exitCode) return winplat::internal::FailWith(ERROR_INVALID_PARAMETER);
  winplat::internal::SegmentLock lock(thread->segment());
  const ObjectSlot* slot = thread->Slot();
  if (!slot) return winplat::internal::FailWith(ERROR_INVALID_HANDLE);
  *exitCode = slot->exitCode;
  return TRUE;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

void Sleep(DWORD milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void InitializeCriticalSection(CRITICAL_SECTION*) {}

void DeleteCriticalSection(CRITICAL_SECTION*) {}

void EnterCriticalSection(CRITICAL_SECTION* section) { section->lock.lock(); }

BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) {
  return section->lock.try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(CRITICAL_SECTION* section) { section->lock.unlock(); }

LONG InterlockedIncrement(volatile LONG* value) {
  return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedDecrement(volatile LONG* value) {
  return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedExchange(volatile LONG* value, LONG newValue) {
  return __atomic_exchange_n(value, newValue, __ATOMIC_SEQ_CST);
}

LONG InterlockedCompareExchange(volatile LONG* value, LONG newValue, LONG comparand) {
  __atomic_compare_exchange_n(value, &comparand, newValue, false, __ATOMIC_SEQ_CST,
                              __ATOMIC_SEQ_CST);
  return comparand;
}

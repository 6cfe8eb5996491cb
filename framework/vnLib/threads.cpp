// Threads and re-entrant locks.
#include <chrono>
#include <mutex>
#include <new>

#include "framework/vnLib/configuration.h"
#include "framework/vnLib/operations.h"
#include "winplat/lasterror.h"
#include "winplat/sync.h"

namespace vnLib::core {

struct Lock {
  std::recursive_timed_mutex mutex;
};

}  // namespace vnLib::core

namespace vnLib::core::impl {

HANDLE ThreadCreate(ThreadStart start, void* context, DWORD stackSize, DWORD flags,
                    DWORD* threadId) noexcept {
  if (!NoThrow(false, [] { return ConfigSwitchOn(u"Threads"); })) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return nullptr;
  }
  return CreateThread(nullptr, stackSize, start, context, flags, threadId);
}

BOOL ThreadIsRunning(HANDLE thread) noexcept {
  return WaitForSingleObject(thread, 0) == WAIT_TIMEOUT ? TRUE : FALSE;
}

DWORD CurrentThreadId() noexcept { return GetCurrentThreadId(); }

Lock* LockCreate() noexcept { return new (std::nothrow) Lock; }

void LockDestroy(Lock* lock) noexcept { delete lock; }

BOOL LockEnter(Lock* lock, DWORD milliseconds) noexcept {
  if (lock == nullptr) return FALSE;
  return NoThrow(FALSE, [&] {
    if (milliseconds == INFINITE) {
      lock->mutex.lock();
      return TRUE;
    }
    return lock->mutex.try_lock_for(std::chrono::milliseconds(milliseconds)) ? TRUE : FALSE;
  });
}

void LockLeave(Lock* lock) noexcept {
  if (lock != nullptr) lock->mutex.unlock();
}

}  // namespace vnLib::core::impl

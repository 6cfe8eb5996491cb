// Mutexes: CreateMutexW, OpenMutexW, ReleaseMutex.
#include "kernel_objects.h"
#include "winplat/sync.h"

using winplat::internal::KernelObject;
using winplat::internal::ObjectKind;
using winplat::internal::ObjectSlot;

HANDLE CreateMutexW(SECURITY_ATTRIBUTES*, BOOL initialOwner, const WCHAR* name) {
  return winplat::internal::OpenOrCreateObject(ObjectKind::Mutex, name, true,
                                               [&](ObjectSlot& slot) {
                                                 if (initialOwner) {
                                                   slot.owner = winplat::internal::CurrentThread();
                                                   // ReleaseMutex takes a count of 0 to mean unowned,
                                                   // so owner and recursion are set together. A count
                                                   // of 1 is undone by one release.
                                                   slot.recursion = 1;
                                                 }
                                               });
}

HANDLE OpenMutexW(DWORD, BOOL, const WCHAR* name) {
  // The empty callback sets no owner, so opening a mutex here gives the caller a handle and not
  // ownership.
  return winplat::internal::OpenOrCreateObject(ObjectKind::Mutex, name, false, {});
}

BOOL ReleaseMutex(HANDLE handle) {
  winplat::internal::HandleBorrow borrow;
  KernelObject* mutex = winplat::internal::BorrowKernelObject(borrow, handle, ObjectKind::Mutex);
  if (!mutex) return FALSE;
  // Taken before the slot is fetched, so that the owner test and the count change happen under one
  // lock.
  winplat::internal::SegmentLock lock(mutex->segment());
  ObjectSlot* slot = mutex->Slot();
  if (!slot) return winplat::internal::FailWith(ERROR_INVALID_HANDLE);
  if (slot->recursion == 0 || !(slot->owner == winplat::internal::CurrentThread())) {
    return winplat::internal::FailWith(ERROR_NOT_OWNER);
  }
  // A count of 2 drops to 1 and the thread still owns the mutex. From 1 it drops to 0, and the
  // owner is cleared before SatisfyWaiters looks at the slot.
  if (--slot->recursion == 0) {
    slot->owner = winplat::internal::ThreadIdentity{};
    winplat::internal::SatisfyWaiters(mutex->segment(), mutex->index());
  }
  return TRUE;
}

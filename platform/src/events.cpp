// Events: CreateEventW, OpenEventW, SetEvent, ResetEvent, PulseEvent.
#include "kernel_objects.h"
#include "winplat/sync.h"

using winplat::internal::KernelObject;
using winplat::internal::ObjectKind;
using winplat::internal::ObjectSlot;

namespace {

enum class EventChange { Set, Reset, Pulse };

BOOL ChangeEvent(HANDLE handle, EventChange change) {
  winplat::internal::HandleBorrow borrow;
  KernelObject* event = winplat::internal::BorrowKernelObject(borrow, handle, ObjectKind::Event);
  if (!event) return FALSE;
  winplat::internal::SegmentLock lock(event->segment());
  ObjectSlot* slot = event->Slot();
  if (!slot) return winplat::internal::FailWith(ERROR_INVALID_HANDLE);
  slot->signaled = change != EventChange::Reset;
  if (change != EventChange::Reset) {
    winplat::internal::SatisfyWaiters(event->segment(), event->index());
  }
  if (change == EventChange::Pulse) slot->signaled = 0;
  return TRUE;
}

}  // namespace

HANDLE CreateEventW(SECURITY_ATTRIBUTES*, BOOL manualReset, BOOL initialState, const WCHAR* name) {
  return winplat::internal::OpenOrCreateObject(ObjectKind::Event, name, true,
                                               [&](ObjectSlot& slot) {
                                                 slot.manualReset = manualReset != FALSE;
                                                 slot.signaled = initialState != FALSE;
                                               });
}

HANDLE OpenEventW(DWORD, BOOL, const WCHAR* name) {
  return winplat::internal::OpenOrCreateObject(ObjectKind::Event, name, false, {});
}

BOOL SetEvent(HANDLE event) { return ChangeEvent(event, EventChange::Set); }

BOOL ResetEvent(HANDLE event) { return ChangeEvent(event, EventChange::Reset); }

BOOL PulseEvent(HANDLE event) { return ChangeEvent(event, EventChange::Pulse); }

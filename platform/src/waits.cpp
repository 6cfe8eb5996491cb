// WaitForSingleObject and WaitForMultipleObjects.
//
// A wait first tries to acquire at once (lowest index first). Otherwise it leaves a wait
// record that signalling threads satisfy directly, so a pulse reaches exactly the
// threads waiting at that moment, and sleeps on the record's futex word. While a mutex
// of the wait is held by another thread, the sleep is cut into short slices after each
// of which the owner's liveness is checked, so a dead owner's mutex becomes abandoned.
#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <vector>

#include "kernel_objects.h"
#include "winplat/lasterror.h"
#include "winplat/sync.h"

namespace winplat::internal {
namespace {

constexpr DWORD kOwnerCheckSliceMs = 20;

using Clock = std::chrono::steady_clock;
// The objects of one wait, borrowed while the wait runs and held before it sleeps. A few
// fit inline, so the common wait on one object neither allocates nor clears a list of 64.
class ObjectList {
 public:
  explicit ObjectList(DWORD count)
      : spilled_(count > kInline ? std::make_unique<Entry[]>(count) : nullptr) {}
  ~ObjectList() {
    if (!spilled_) std::destroy_n(InlineEntries(), made_);
  }
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;

  // Borrows the kernel object of handle as entry index, the entries being borrowed in
  // order; false when the handle names none.
  bool Borrow(DWORD index, HANDLE handle) {
    Entry* entry = spilled_ ? &spilled_[index] : new (InlineEntries() + index) Entry;
    if (!spilled_) ++made_;
    entry->object = HandleCast<KernelObject>(entry->borrow.Borrow(handle));
    return entry->object != nullptr;
  }
  // Holds every object by a reference of its own, so that closing a handle of the wait
  // does not wait for its sleep.
  void HoldAll(DWORD count) {
    for (DWORD i = 0; i < count; ++i) at(i).borrow.Hold();
  }
  // Finds the slot of every object, with their segments locked; false when one is gone.
  // Each object is held for the whole wait, so its slot stays its own until the end.
  bool FindSlots(DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
      Entry& entry = at(i);
      entry.slot = entry.object->Slot();
      if (!entry.slot) return false;
    }
    return true;
  }
  KernelObject* operator[](DWORD index) const { return at(index).object; }
  ObjectSlot& slot(DWORD index) const { return *at(index).slot; }

 private:
  struct Entry {
    HandleBorrow borrow;
    KernelObject* object = nullptr;
    ObjectSlot* slot = nullptr;
  };
  Entry* InlineEntries() const { return std::launder(reinterpret_cast<Entry*>(inline_)); }
  Entry& at(DWORD index) const { return spilled_ ? spilled_[index] : InlineEntries()[index]; }

  static constexpr DWORD kInline = 4;
  // Entries are made only as far as the wait's objects go, so a short wait clears no list.
  alignas(Entry) mutable unsigned char inline_[kInline * sizeof(Entry)];
  DWORD made_ = 0;
  std::unique_ptr<Entry[]> spilled_;
};

DWORD Fail(DWORD error) {
  SetLastError(error);
  return WAIT_FAILED;
}

void AbandonEndedOwners(const ObjectList& objects, DWORD count) {
  for (DWORD i = 0; i < count; ++i) AbandonIfOwnerEnded(objects[i]->segment(), objects[i]->index());
}

bool HeldByAnother(const ObjectList& objects, DWORD count, const ThreadIdentity& self) {
  for (DWORD i = 0; i < count; ++i) {
    const ObjectSlot& slot = objects.slot(i);
    if (slot.kind == ObjectKind::Mutex && slot.recursion > 0 && !(slot.owner == self)) {
      return true;
    }
  }
  return false;
}

// Acquires now if the wait can be satisfied at once.
bool TryAcquire(const ObjectList& objects, DWORD count, bool waitAll, const ThreadIdentity& self,
                DWORD* result) {
  if (!waitAll) {
    for (DWORD i = 0; i < count; ++i) {
      ObjectSlot& slot = objects.slot(i);
      if (Available(slot, self)) {
        *result = (Acquire(slot, self) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
        return true;
      }
    }
    return false;
  }
  for (DWORD i = 0; i < count; ++i) {
    if (!Available(objects.slot(i), self)) return false;
  }
  *result = WAIT_OBJECT_0;
  for (DWORD i = count; i-- > 0;) {
    if (Acquire(objects.slot(i), self)) *result = WAIT_ABANDONED_0 + i;
  }
  return true;
}

// Fills a record with the objects of the list that live in segment.
void FillRecord(WaitRecord& record, const ObjectList& objects, DWORD count, Segment* segment,
                uint32_t recordIndex) {
  record.count = 0;
  for (DWORD i = 0; i < count; ++i) {
    if (&objects[i]->segment() != segment) continue;
    record.slots[record.count] = objects[i]->index();
    record.serials[record.count] = objects.slot(i).serial;
    record.positions[record.count] = i;
    ++record.count;
  }
  segment->Enlist(recordIndex);
}

DWORD RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<DWORD>(std::min<int64_t>(left.count(), INFINITE - 1));
}

DWORD WaitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  ObjectList objects(count);
  Segment* privateSegment = nullptr;
  Segment* sharedSegment = nullptr;
  for (DWORD i = 0; i < count; ++i) {
    if (!objects.Borrow(i, handles[i])) return Fail(ERROR_INVALID_HANDLE);
    Segment* segment = &objects[i]->segment();
    Segment*& group = segment->shared() ? sharedSegment : privateSegment;
    if (group && group != segment) return Fail(ERROR_INVALID_PARAMETER);
    group = segment;
    for (DWORD j = 0; waitAll && j < i; ++j) {
      if (objects[j]->index() == objects[i]->index() && &objects[j]->segment() == segment) {
        return Fail(ERROR_INVALID_PARAMETER);
      }
    }
  }
  if (waitAll && privateSegment && sharedSegment) return Fail(ERROR_INVALID_PARAMETER);

  const ThreadIdentity self = CurrentThread();
  SegmentLocks locks(privateSegment, sharedSegment);
  if (!objects.FindSlots(count)) return Fail(ERROR_INVALID_HANDLE);
  AbandonEndedOwners(objects, count);
  DWORD result = WAIT_TIMEOUT;
  if (TryAcquire(objects, count, waitAll, self, &result) || milliseconds == 0) return result;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  objects.HoldAll(count);

  // The deciding record lives in the shared segment when the wait spans both.
  Segment* decider = sharedSegment ? sharedSegment : privateSegment;
  const uint32_t decision = decider->AllocateRecord(self);
  if (decision == kNoSlot) return Fail(ERROR_NO_SYSTEM_RESOURCES);
  WaitRecord& record = decider->record(decision);
  record.waitAll = waitAll;
  FillRecord(record, objects, count, decider, decision);
  uint32_t proxy = kNoSlot;
  if (privateSegment && sharedSegment) {
    proxy = privateSegment->AllocateRecord(self);
    if (proxy == kNoSlot) {
      decider->FreeRecord(decision);
      return Fail(ERROR_NO_SYSTEM_RESOURCES);
    }
    WaitRecord& proxyRecord = privateSegment->record(proxy);
    FillRecord(proxyRecord, objects, count, privateSegment, proxy);
    proxyRecord.partner = sharedSegment;
    proxyRecord.partnerRecord = decision;
  }

  while (record.state != WaitState::Satisfied) {
    const DWORD remaining = milliseconds == INFINITE ? INFINITE : RemainingMs(deadline);
    if (remaining == 0) break;
    const DWORD slice =
        HeldByAnother(objects, count, self) ? std::min(remaining, kOwnerCheckSliceMs) : remaining;
    const uint32_t seen = record.wakeWord;
    locks.Unlock();
    FutexWait(&record.wakeWord, seen, slice);
    locks.Lock();
    if (record.state != WaitState::Satisfied) AbandonEndedOwners(objects, count);
  }
  if (record.state == WaitState::Satisfied) result = record.result;
  decider->FreeRecord(decision);
  if (proxy != kNoSlot) privateSegment->FreeRecord(proxy);
  return result;
}

// A wait on one object that can be satisfied at once, without a list: the usual case
// of taking a free mutex or a signalled event. False when the wait must sleep.
bool WaitForOneAtOnce(HANDLE handle, DWORD* result) {
  HandleBorrow borrow;
  KernelObject* object = HandleCast<KernelObject>(borrow.Borrow(handle));
  if (!object) return false;
  SegmentLock lock(object->segment());
  ObjectSlot* slot = object->Slot();
  if (!slot) return false;
  AbandonIfOwnerEnded(object->segment(), object->index());
  const ThreadIdentity self = CurrentThread();
  if (!Available(*slot, self)) return false;
  *result = Acquire(*slot, self) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
  return true;
}

}  // namespace
}  // namespace winplat::internal

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  DWORD result;
  if (winplat::internal::WaitForOneAtOnce(handle, &result)) return result;
  return winplat::internal::WaitForObjects(1, &handle, false, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  return winplat::internal::WaitForObjects(count, handles, waitAll != FALSE, milliseconds);
}

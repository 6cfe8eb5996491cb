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
#include <vector>

#include "kernel_objects.h"
#include "winplat/lasterror.h"
#include "winplat/sync.h"

namespace winplat::internal {
namespace {

constexpr DWORD kOwnerCheckSliceMs = 20;

using Clock = std::chrono::steady_clock;
// The objects of one wait, each held while the wait runs. A few fit inline, so the
// common wait on one object neither allocates nor clears a list of 64.
class ObjectList {
 public:
  explicit ObjectList(DWORD count) {
    if (count > kInline) spilled_.resize(count);
  }
  std::shared_ptr<KernelObject>& operator[](DWORD index) {
    return spilled_.empty() ? inline_[index] : spilled_[index];
  }
  const std::shared_ptr<KernelObject>& operator[](DWORD index) const {
    return spilled_.empty() ? inline_[index] : spilled_[index];
  }

 private:
  static constexpr DWORD kInline = 4;
  std::shared_ptr<KernelObject> inline_[kInline];
  std::vector<std::shared_ptr<KernelObject>> spilled_;
};

DWORD Fail(DWORD error) {
  SetLastError(error);
  return WAIT_FAILED;
}

void AbandonEndedOwners(const ObjectList& objects, DWORD count) {
  for (DWORD i = 0; i < count; ++i) {
    if (objects[i]->kind() == ObjectKind::Mutex && objects[i]->Slot()) {
      AbandonIfOwnerEnded(objects[i]->segment(), objects[i]->index());
    }
  }
}

bool HeldByAnother(const ObjectList& objects, DWORD count, const ThreadIdentity& self) {
  for (DWORD i = 0; i < count; ++i) {
    const ObjectSlot* slot = objects[i]->Slot();
    if (slot && slot->kind == ObjectKind::Mutex && slot->recursion > 0 && !(slot->owner == self)) {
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
      ObjectSlot& slot = *objects[i]->Slot();
      if (Available(slot, self)) {
        *result = (Acquire(slot, self) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
        return true;
      }
    }
    return false;
  }
  for (DWORD i = 0; i < count; ++i) {
    if (!Available(*objects[i]->Slot(), self)) return false;
  }
  *result = WAIT_OBJECT_0;
  for (DWORD i = count; i-- > 0;) {
    if (Acquire(*objects[i]->Slot(), self)) *result = WAIT_ABANDONED_0 + i;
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
    record.serials[record.count] = objects[i]->Slot()->serial;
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
    objects[i] = LookupHandleAs<KernelObject>(handles[i]);
    if (!objects[i]) return Fail(ERROR_INVALID_HANDLE);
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
  for (DWORD i = 0; i < count; ++i) {
    if (!objects[i]->Slot()) return Fail(ERROR_INVALID_HANDLE);
  }
  AbandonEndedOwners(objects, count);
  DWORD result = WAIT_TIMEOUT;
  if (TryAcquire(objects, count, waitAll, self, &result) || milliseconds == 0) return result;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);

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

}  // namespace
}  // namespace winplat::internal

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return winplat::internal::WaitForObjects(1, &handle, false, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  return winplat::internal::WaitForObjects(count, handles, waitAll != FALSE, milliseconds);
}

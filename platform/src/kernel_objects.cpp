// Opening, creating and releasing kernel objects, and the acquisition rules of waits.
#include "kernel_objects.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "winplat/lasterror.h"

namespace winplat::internal {
namespace {

// The lowest position of slot index in a record's list, or kNoSlot.
uint32_t PositionOf(const WaitRecord& record, uint32_t index) {
  // A slot that is not in the list gives kNoSlot, which Contains reads as "this record does not
  // wait for it".
  for (uint32_t entry = 0; entry < record.count; ++entry) {
    if (record.slots[entry] == index) return record.positions[entry];
  }
  return kNoSlot;
}

bool Contains(const WaitRecord& record, uint32_t index) {
  return PositionOf(record, index) != kNoSlot;
}

// True when nobody at all could acquire the object now.
bool Exhausted(const ObjectSlot& slot) {
  // A held mutex counts as exhausted although its owner could take it again, since nobody else
  // can. An event is exhausted once signaled is 0, which Acquire brings about only for an
  // auto-reset event: one signal of that kind ends one wait, while a manual-reset event serves the
  // whole list.
  return slot.kind == ObjectKind::Mutex ? slot.recursion > 0 : slot.signaled == 0;
}

uint32_t ResultFor(uint32_t position, bool abandoned) {
  // Position 2 gives WAIT_OBJECT_0 + 2, or WAIT_ABANDONED_0 + 2 when the mutex taken had been
  // abandoned.
  return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + position;
}

// A wait-all record is satisfied only when every one of its objects is available.
void TrySatisfyAll(Segment& segment, uint32_t recordIndex) {
  WaitRecord& record = segment.record(recordIndex);
  // Look at every object before taking any: a wait-all that cannot finish yet must leave
  // auto-reset events signaled and mutexes free. The segment stays locked, so nothing changes
  // between the two loops.
  for (uint32_t entry = 0; entry < record.count; ++entry) {
    if (!Available(segment.slot(record.slots[entry]), record.waiter)) return;
  }
  // Abandoned mutexes at positions 3 and 1 report position 1. The minimum relies on kNoSlot being
  // larger than any position.
  uint32_t abandonedAt = kNoSlot;
  for (uint32_t entry = 0; entry < record.count; ++entry) {
    if (Acquire(segment.slot(record.slots[entry]), record.waiter)) {
      abandonedAt = std::min(abandonedAt, record.positions[entry]);
    }
  }
  segment.Satisfy(recordIndex,
                  abandonedAt == kNoSlot ? WAIT_OBJECT_0 : ResultFor(abandonedAt, true));
}

// A proxy record decides nothing itself: its wait is won through the record it points to.
void SatisfyThroughPartner(Segment& segment, const WaitRecord& proxy, uint32_t index) {
  Segment& partner = *proxy.partner;
  // The segment mutex is not recursive, so a partner this thread already holds must not be locked
  // again.
  const bool lockHere = !partner.HeldByThisThread();
  if (lockHere) partner.Lock();
  // The wait may already have been won through an object of the other segment. The object is then
  // left untouched, and its signal goes to the next candidate.
  if (partner.record(proxy.partnerRecord).state == WaitState::Waiting) {
    const bool abandoned = Acquire(segment.slot(index), proxy.waiter);
    // The position comes from the proxy's list, but the result goes into the deciding record. The
    // proxy's own state stays Waiting, which is why CountWaiters asks the partner too.
    partner.Satisfy(proxy.partnerRecord, ResultFor(PositionOf(proxy, index), abandoned));
  }
  // The caller's segment is still locked, so this unlock sends no wake yet; the wake leaves with
  // the caller's own unlock.
  if (lockHere) partner.Unlock();
}

// True while a proxy record's deciding record still waits.
bool PartnerWaiting(const WaitRecord& proxy) {
  Segment& partner = *proxy.partner;
  const bool lockHere = !partner.HeldByThisThread();
  if (lockHere) partner.Lock();
  const bool waiting = partner.record(proxy.partnerRecord).state == WaitState::Waiting;
  if (lockHere) partner.Unlock();
  return waiting;
}

// Hands the object to the living waiters it can satisfy now, earliest first.
[[gnu::noinline]] void HandToWaiters(Segment& segment, uint32_t index) {
  ObjectSlot& object = segment.slot(index);
  struct Candidate {
    uint64_t sequence;
    uint32_t record;
  };
  // Records are reused in table order, so an index says nothing about age. The candidates are
  // gathered first and then sorted by sequence, which grows with each new record.
  std::vector<Candidate> candidates;
  candidates.reserve(object.waiters);
  const uint32_t records = segment.RecordsInUse();
  for (uint32_t record = 0; record < records; ++record) {
    const WaitRecord& waiting = segment.record(record);
    if (waiting.state == WaitState::Waiting && Contains(waiting, index)) {
      candidates.push_back(Candidate{waiting.sequence, record});
    }
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.sequence < b.sequence; });

  // With three plain waiters on an auto-reset event, the oldest takes the signal, signaled drops
  // to 0 and the loop ends.
  for (size_t next = 0; next < candidates.size() && !Exhausted(object); ++next) {
    const uint32_t recordIndex = candidates[next].record;
    WaitRecord& record = segment.record(recordIndex);
    if (record.state != WaitState::Waiting) continue;
    // A process that ended while waiting must not use up a signal. Freeing its record also lowers
    // the waiter counts of the objects it listed.
    if (!ProcessAlive(record.waiter.pid, record.waiter.processStart)) {
      segment.FreeRecord(recordIndex);
    } else if (record.partner) {
      SatisfyThroughPartner(segment, record, index);
    } else if (record.waitAll) {
      TrySatisfyAll(segment, recordIndex);
    } else if (Available(object, record.waiter)) {
      const bool abandoned = Acquire(object, record.waiter);
      segment.Satisfy(recordIndex, ResultFor(PositionOf(record, index), abandoned));
    }
  }
}

// Releases a held mutex whose owner thread has ended, marking it abandoned.
[[gnu::noinline]] void AbandonIfEnded(Segment& segment, uint32_t index) {
  ObjectSlot& mutex = segment.slot(index);
  if (ThreadAlive(mutex.owner)) return;
  // The mutex is freed in one step however deep it was held. This must come before SatisfyWaiters,
  // because a recursion above 0 makes Exhausted stop the handing out at once.
  mutex.owner = ThreadIdentity{};
  mutex.recursion = 0;
  mutex.abandoned = 1;
  SatisfyWaiters(segment, index);
}

// object as a kernel object of kind, else null with last error 6.
KernelObject* AsKernelObjectOf(HandleObject* object, ObjectKind kind) {
  KernelObject* kernel = HandleCast<KernelObject>(object);
  if (kernel && kernel->kind() == kind) return kernel;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

}  // namespace

// The destructor locks the segment itself, so the last reference must not be dropped by a thread
// that already holds that lock.
KernelObject::~KernelObject() {
  SegmentLock lock(*segment_);
  segment_->Release(index_, serial_);
}

HANDLE OpenOrCreateObject(ObjectKind kind, const WCHAR* name, bool create,
                          const std::function<void(ObjectSlot&)>& init) {
  // A null name and an empty one both mean an unnamed object, which only create can make.
  const std::u16string_view objectName = name ? name : u"";
  if (!create && objectName.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Allocate copies the name into the slot without checking its length, so the limit is enforced
  // here.
  if (objectName.size() >= kMaxObjectName) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  std::shared_ptr<Segment> segment =
      objectName.empty() ? Segment::Private() : Segment::SharedForCurrentRoot();
  if (!segment) return nullptr;

  DWORD outcome = ERROR_SUCCESS;
  uint32_t index;
  uint32_t serial;
  {
    // Search, allocation, init and AddRef share one lock: two creators of a name cannot both make
    // it, and nobody finds a slot before init has run or before it has a holder.
    SegmentLock lock(*segment);
    index = objectName.empty() ? kNoSlot : segment->FindNamed(objectName);
    if (index != kNoSlot) {
      // Names are shared by all kinds, so a name taken by another kind fails even with create.
      if (segment->slot(index).kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      // An existing object keeps its state; init is not run on it.
      if (create) outcome = ERROR_ALREADY_EXISTS;
    } else if (!create) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    } else {
      index = segment->Allocate(kind, objectName);
      if (index == kNoSlot) {
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return nullptr;
      }
      init(segment->slot(index));
    }
    // On failure AddRef itself frees a slot that has no holder, such as one just allocated.
    if (!segment->AddRef(index)) {
      SetLastError(ERROR_NO_SYSTEM_RESOURCES);
      return nullptr;
    }
    serial = segment->slot(index).serial;
  }
  // Made after the lock is dropped, since destroying a KernelObject takes the same lock.
  HANDLE handle =
      InsertHandle(std::make_shared<KernelObject>(std::move(segment), index, serial, kind));
  SetLastError(outcome);
  return handle;
}

std::shared_ptr<KernelObject> LookupKernelObject(HANDLE handle, ObjectKind kind) {
  std::shared_ptr<HandleObject> object = LookupHandle(handle);
  KernelObject* kernel = AsKernelObjectOf(object.get(), kind);
  return kernel ? std::shared_ptr<KernelObject>(std::move(object), kernel) : nullptr;
}

KernelObject* BorrowKernelObject(HandleBorrow& borrow, HANDLE handle, ObjectKind kind) {
  // The pointer is good only as long as borrow keeps its hold on the object.
  return AsKernelObjectOf(borrow.Borrow(handle), kind);
}

bool Available(const ObjectSlot& slot, const ThreadIdentity& who) {
  if (slot.kind == ObjectKind::Mutex) return slot.recursion == 0 || slot.owner == who;
  return slot.signaled != 0;
}

// Takes without checking, so Available must have been true under the same lock. A mutex retaken by
// its owner goes from recursion 1 to 2, and the abandoned mark is cleared so that only one
// acquisition reports it.
bool Acquire(ObjectSlot& slot, const ThreadIdentity& who) {
  switch (slot.kind) {
    case ObjectKind::Event:
      if (!slot.manualReset) slot.signaled = 0;
      return false;
    case ObjectKind::Mutex: {
      slot.owner = who;
      ++slot.recursion;
      const bool abandoned = slot.abandoned != 0;
      slot.abandoned = 0;
      return abandoned;
    }
    default:
      return false;
  }
}

void SatisfyWaiters(Segment& segment, uint32_t index) {
  // Most signals find nobody waiting: that check stays cheap.
  if (segment.slot(index).waiters != 0) HandToWaiters(segment, index);
}

void AbandonIfOwnerEnded(Segment& segment, uint32_t index) {
  // A free mutex, the usual case, needs no look at its owner.
  const ObjectSlot& mutex = segment.slot(index);
  if (mutex.kind == ObjectKind::Mutex && mutex.recursion != 0) AbandonIfEnded(segment, index);
}

int CountWaiters(Segment& segment, uint32_t index) {
  int count = 0;
  if (segment.slot(index).waiters == 0) return 0;
  const uint32_t records = segment.RecordsInUse();
  for (uint32_t record = 0; record < records; ++record) {
    const WaitRecord& waiting = segment.record(record);
    if (waiting.state != WaitState::Waiting || !Contains(waiting, index) ||
        !ProcessAlive(waiting.waiter.pid, waiting.waiter.processStart)) {
      continue;
    }
    // A proxy still marked Waiting may belong to a wait already won in the other segment, so its
    // deciding record has the last word.
    if (!waiting.partner || PartnerWaiting(waiting)) ++count;
  }
  return count;
}

}  // namespace winplat::internal

// Kernel objects as handles see them, and the rules by which waits acquire them. A
// KernelObject is one open handle's reference to a slot of a segment. The state rules run
// with the slot's segment locked.
#pragma once

#include <functional>
#include <memory>

#include "kernel_segment.h"

namespace winplat::internal {

class KernelObject : public HandleObject {
 public:
  KernelObject(std::shared_ptr<Segment> segment, uint32_t index, uint32_t serial, ObjectKind kind)
      : segment_(std::move(segment)), index_(index), serial_(serial), kind_(kind) {}
  // Drops this handle's reference to the slot.
  ~KernelObject() override;

  Segment& segment() const { return *segment_; }
  uint32_t index() const { return index_; }
  ObjectKind kind() const { return kind_; }
  // The slot while the object lives (segment locked), else null.
  ObjectSlot* Slot() const { return segment_->Find(index_, serial_, kind_); }

 private:
  std::shared_ptr<Segment> segment_;
  uint32_t index_;
  uint32_t serial_;
  ObjectKind kind_;
};

// Opens the named object of kind, or with create makes it (unnamed objects are always
// made) and runs init on the new slot. Returns a new handle, or null with the last error
// set; last error 183 when create found the name already there, else 0.
HANDLE OpenOrCreateObject(ObjectKind kind, const WCHAR* name, bool create,
                          const std::function<void(ObjectSlot&)>& init);

// The kernel object of kind that handle names, or null with last error 6.
std::shared_ptr<KernelObject> LookupKernelObject(HANDLE handle, ObjectKind kind);

// The same, borrowed by borrow for a call that does not sleep.
KernelObject* BorrowKernelObject(HandleBorrow& borrow, HANDLE handle, ObjectKind kind);

// True when who could acquire the object now.
bool Available(const ObjectSlot& slot, const ThreadIdentity& who);

// Acquires the object for who (consumes an auto-reset event, takes a mutex); true when
// it was a mutex abandoned by its previous owner.
bool Acquire(ObjectSlot& slot, const ThreadIdentity& who);

// Hands the object to the waiters it can satisfy now, earliest first.
void SatisfyWaiters(Segment& segment, uint32_t index);

// Releases a mutex whose owner thread has ended, marking it abandoned for the next owner.
void AbandonIfOwnerEnded(Segment& segment, uint32_t index);

// The number of living threads whose wait on the object is still open.
int CountWaiters(Segment& segment, uint32_t index);

}  // namespace winplat::internal

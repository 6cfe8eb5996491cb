// Which handle-table entries threads are reading at this moment, so that an entry taken
// out of the table is freed only once no thread still reads it. Each thread has a few
// slots of its own: it marks an entry by storing it in a free slot, then checks that the
// table still holds the entry, and clears the slot when done. Marking takes no lock.
#pragma once

#include <atomic>

namespace winplat::internal {

using BorrowSlot = std::atomic<const void*>;

// A slot of the calling thread that marks nothing, or null when all are in use. The slot
// is the caller's from the moment it stores a mark in it until it clears it again.
BorrowSlot* FreeBorrowSlot();

// Marks entry in slot. Both the mark and the thread's next look at the table, like the
// removal of an entry and the look at the marks after it, are sequentially consistent:
// either the marking thread finds the entry gone, or the removing thread sees the mark.
inline void Mark(BorrowSlot& slot, const void* entry) {
  slot.store(entry, std::memory_order_seq_cst);
}

// Waits until no thread's slot marks entry. Called once entry has left the table, so a
// thread that marks it afterwards finds it gone and clears its slot again.
void AwaitUnborrowed(const void* entry);

}  // namespace winplat::internal

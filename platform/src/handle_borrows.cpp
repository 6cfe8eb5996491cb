// The borrow slots of every thread: one record of slots per thread, in a list that only
// grows. A thread that ends gives its record back for the next thread to take, so the
// list is as long as the most threads that ever borrowed at once.
#include "handle_borrows.h"

#include <pthread.h>
#include <sched.h>

#include <memory>

#include "internal.h"

namespace winplat::internal {
namespace {

constexpr int kSlotsPerThread = 8;

struct alignas(64) SlotRecord {
  BorrowSlot slots[kSlotsPerThread] = {};
  std::atomic<bool> taken{false};
  SlotRecord* next = nullptr;  // fixed once the record is in the list
};

[[gnu::tls_model("initial-exec")]] thread_local SlotRecord* threadRecord = nullptr;
// Set once the thread has given its record back: calls made while the thread's other
// thread-local objects go borrow nothing.
[[gnu::tls_model("initial-exec")]] thread_local bool threadEnding = false;

class SlotRecords {
 public:
  SlotRecords() { pthread_atfork(nullptr, nullptr, &AfterForkInChild); }

  // A record no living thread has, taken for the calling thread.
  SlotRecord* Take() {
    for (SlotRecord* record = head_.load(std::memory_order_acquire); record;
         record = record->next) {
      bool taken = false;
      if (!record->taken.load(std::memory_order_relaxed) &&
          record->taken.compare_exchange_strong(taken, true, std::memory_order_acquire)) {
        return record;
      }
    }
    // Records live as long as the process: another thread may be scanning this one.
    SlotRecord* record = std::make_unique<SlotRecord>().release();
    record->taken.store(true, std::memory_order_relaxed);
    record->next = head_.load(std::memory_order_relaxed);
    while (!head_.compare_exchange_weak(record->next, record, std::memory_order_release,
                                        std::memory_order_relaxed)) {
    }
    return record;
  }

  template <typename Visit>
  void ForEach(const Visit& visit) {
    for (SlotRecord* record = head_.load(std::memory_order_acquire); record;
         record = record->next) {
      visit(*record);
    }
  }

 private:
  // Only the forking thread lives on in the child: the records of the others, and
  // whatever they marked, are free again.
  static void AfterForkInChild();

  std::atomic<SlotRecord*> head_{nullptr};
};

SlotRecords& Records() {
  static NoDestructor<SlotRecords> records;
  return records.get();
}

// Made when the library loads: a child forked while another thread was making them would
// wait for them for ever.
[[maybe_unused]] const SlotRecords& recordsAtLoad = Records();

void SlotRecords::AfterForkInChild() {
  Records().ForEach([](SlotRecord& record) {
    if (&record == threadRecord) return;
    for (BorrowSlot& slot : record.slots) slot.store(nullptr, std::memory_order_relaxed);
    record.taken.store(false, std::memory_order_relaxed);
  });
}

// Gives the thread's record back when the thread ends.
struct RecordReturn {
  ~RecordReturn() {
    if (record) record->taken.store(false, std::memory_order_release);
    threadRecord = nullptr;
    threadEnding = true;
  }
  SlotRecord* record = nullptr;
};
thread_local RecordReturn recordReturn;

// Takes a record for the thread's first borrow. Out of line, so that the usual borrow
// stays short.
[[gnu::noinline]] void TakeThreadRecord() {
  if (!threadEnding) threadRecord = recordReturn.record = Records().Take();
}

}  // namespace

BorrowSlot* FreeBorrowSlot() {
  if (!threadRecord) {
    TakeThreadRecord();
    if (!threadRecord) return nullptr;
  }
  for (BorrowSlot& slot : threadRecord->slots) {
    if (!slot.load(std::memory_order_relaxed)) return &slot;
  }
  return nullptr;
}

void AwaitUnborrowed(const void* entry) {
  Records().ForEach([entry](SlotRecord& record) {
    for (BorrowSlot& slot : record.slots) {
      // A borrow lasts one call that does not sleep, so this wait is short.
      while (slot.load(std::memory_order_seq_cst) == entry) sched_yield();
    }
  });
}

}  // namespace winplat::internal

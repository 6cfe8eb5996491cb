// The process's handle table. Handle values are multiples of 4 starting at 4, so they
// are never null and never INVALID_HANDLE_VALUE.
//
// Handles are entered and removed under a lock, but read without one: the table is an
// array of chunks that never move, each cell pointing to the entry of one open handle.
// A reader marks the entry it reads in a borrow slot of its thread; removing a handle
// takes its entry out of the cell, then waits until no slot marks it before freeing it.
#include "winplat/handles.h"

#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "handle_borrows.h"
#include "internal.h"
#include "winplat/lasterror.h"

namespace winplat::internal {

struct HandleEntry {
  std::shared_ptr<HandleObject> object;
};

namespace {

using Cell = std::atomic<const HandleEntry*>;

constexpr size_t kChunkBits = 12;
constexpr size_t kChunkSize = size_t{1} << kChunkBits;
constexpr size_t kChunks = 4096;  // 16 Mi handles

struct Chunk {
  Cell cells[kChunkSize];
};

class HandleTable {
 public:
  HANDLE Insert(std::shared_ptr<HandleObject> object) {
    auto entry = std::make_unique<HandleEntry>(HandleEntry{std::move(object)});
    std::lock_guard<std::mutex> guard(mutex_);
    size_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      if (used_ == kChunks * kChunkSize) throw std::bad_alloc();
      slot = used_++;
    }
    CellAt(slot, true)->store(entry.release(), std::memory_order_release);
    return reinterpret_cast<HANDLE>((slot + 1) * 4);
  }

  // The cell of an open or once-open handle, or null.
  Cell* Find(HANDLE handle) {
    const size_t slot = SlotOf(handle);
    return slot < kChunks * kChunkSize ? CellAt(slot, false) : nullptr;
  }

  // The object of a handle by a reference of its own, read under the lock.
  std::shared_ptr<HandleObject> Share(HANDLE handle) {
    std::lock_guard<std::mutex> guard(mutex_);
    Cell* cell = Find(handle);
    const HandleEntry* entry = cell ? cell->load(std::memory_order_relaxed) : nullptr;
    return entry ? entry->object : nullptr;
  }

  // Takes a handle's entry out of the table and frees it once nobody borrows it. The
  // object is dropped outside the lock, since destroying a kernel object takes other locks.
  bool Remove(HANDLE handle) {
    const HandleEntry* entry;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      Cell* cell = Find(handle);
      entry = cell ? cell->exchange(nullptr, std::memory_order_seq_cst) : nullptr;
      if (!entry) return false;
      free_.push_back(SlotOf(handle));
    }
    AwaitUnborrowed(entry);
    std::unique_ptr<const HandleEntry> freed(entry);
    return true;
  }

 private:
  static size_t SlotOf(HANDLE handle) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if (value == 0 || value % 4 != 0) return SIZE_MAX;
    return value / 4 - 1;
  }

  // Chunks are made under the lock and live as long as the process.
  Cell* CellAt(size_t slot, bool make) {
    std::atomic<Chunk*>& chunk = chunks_[slot >> kChunkBits];
    Chunk* cells = chunk.load(std::memory_order_acquire);
    if (!cells) {
      if (!make) return nullptr;
      cells = std::make_unique<Chunk>().release();
      chunk.store(cells, std::memory_order_release);
    }
    return &cells->cells[slot & (kChunkSize - 1)];
  }

  std::mutex mutex_;
  std::atomic<Chunk*> chunks_[kChunks] = {};
  size_t used_ = 0;
  std::vector<size_t> free_;
};

HandleTable& Table() {
  static NoDestructor<HandleTable> table;
  return table.get();
}

// Made when the library loads: a child forked while another thread was making it would
// wait for it for ever.
[[maybe_unused]] const HandleTable& tableAtLoad = Table();

}  // namespace

HandleObject* HandleBorrow::Borrow(HANDLE handle) {
  Cell* cell = Table().Find(handle);
  if (!cell) return nullptr;
  const HandleEntry* entry = cell->load(std::memory_order_acquire);
  if (!entry) return nullptr;
  BorrowSlot* slot = FreeBorrowSlot();
  if (!slot) return HoldInstead(handle);
  // Marked, then checked: a handle removed before the mark was seen is found gone here.
  for (;;) {
    Mark(*slot, entry);
    const HandleEntry* now = cell->load(std::memory_order_seq_cst);
    if (now == entry) break;
    if (!now) {
      slot->store(nullptr, std::memory_order_relaxed);
      return nullptr;
    }
    entry = now;
  }
  slot_ = slot;
  return entry->object.get();
}

HandleObject* HandleBorrow::HoldInstead(HANDLE handle) {
  held_ = Table().Share(handle);
  return held_.get();
}

std::shared_ptr<HandleObject> HandleBorrow::Share() const {
  if (!slot_) return held_;
  return static_cast<const HandleEntry*>(slot_->load(std::memory_order_relaxed))->object;
}

void HandleBorrow::Hold() {
  if (!slot_) return;
  held_ = Share();
  End();
}

void HandleBorrow::End() {
  if (!slot_) return;
  slot_->store(nullptr, std::memory_order_release);
  slot_ = nullptr;
}

HANDLE InsertHandle(std::shared_ptr<HandleObject> object) {
  return Table().Insert(std::move(object));
}

std::shared_ptr<HandleObject> LookupHandle(HANDLE handle) {
  HandleBorrow borrow;
  borrow.Borrow(handle);
  return borrow.Share();
}

bool RemoveHandle(HANDLE handle) { return Table().Remove(handle); }

HANDLE DuplicateLocalHandle(HANDLE handle) {
  std::shared_ptr<HandleObject> object = LookupHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return InsertHandle(std::move(object));
}

}  // namespace winplat::internal

BOOL CloseHandle(HANDLE handle) {
  if (!winplat::internal::RemoveHandle(handle)) {
    return winplat::internal::FailWith(ERROR_INVALID_HANDLE);
  }
  return TRUE;
}

// The process's handle table. Handle values are multiples of 4 starting at 4, so they
// are never null and never INVALID_HANDLE_VALUE.
#include "winplat/handles.h"

#include <mutex>
#include <vector>

#include "internal.h"
#include "winplat/lasterror.h"

namespace winplat::internal {
namespace {

class HandleTable {
 public:
  HANDLE Insert(std::shared_ptr<HandleObject> object) {
    std::lock_guard<std::mutex> guard(mutex_);
    size_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
      entries_[slot] = std::move(object);
    } else {
      slot = entries_.size();
      entries_.push_back(std::move(object));
    }
    return reinterpret_cast<HANDLE>((slot + 1) * 4);
  }

  std::shared_ptr<HandleObject> Lookup(HANDLE handle) {
    std::lock_guard<std::mutex> guard(mutex_);
    const size_t slot = SlotOf(handle);
    return slot < entries_.size() ? entries_[slot] : nullptr;
  }

  // Takes the object out of the table; the caller drops it outside the lock, since
  // destroying a kernel object takes other locks.
  std::shared_ptr<HandleObject> Remove(HANDLE handle) {
    std::lock_guard<std::mutex> guard(mutex_);
    const size_t slot = SlotOf(handle);
    if (slot >= entries_.size() || !entries_[slot]) return nullptr;
    free_.push_back(slot);
    return std::move(entries_[slot]);
  }

 private:
  static size_t SlotOf(HANDLE handle) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if (value == 0 || value % 4 != 0) return SIZE_MAX;
    return value / 4 - 1;
  }

  std::mutex mutex_;
  std::vector<std::shared_ptr<HandleObject>> entries_;
  std::vector<size_t> free_;
};

HandleTable& Table() {
  static NoDestructor<HandleTable> table;
  return table.get();
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<HandleObject> object) {
  return Table().Insert(std::move(object));
}

std::shared_ptr<HandleObject> LookupHandle(HANDLE handle) { return Table().Lookup(handle); }

bool RemoveHandle(HANDLE handle) { return Table().Remove(handle) != nullptr; }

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

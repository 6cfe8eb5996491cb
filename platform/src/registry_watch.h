// The armed change watches of a process (RegNotifyChangeKeyValue): which key, filter and
// event each has, and which of them a change fires. Each watch fires once and is then
// gone. Plain data under the registry's lock.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "registry_store.h"
#include "winplat/types.h"

namespace winplat::registry {

// A handle of its own to a watch's event, so the event stays alive (and its handle
// value is not reused) when the caller closes its handle first. Closed when destroyed.
class EventRef {
 public:
  // Duplicates event; empty when event is not an open handle.
  static EventRef Duplicate(HANDLE event);
  EventRef() = default;
  ~EventRef() { Reset(); }
  EventRef(EventRef&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  EventRef& operator=(EventRef&& other) noexcept;

  explicit operator bool() const { return handle_ != nullptr; }
  // Signals the event.
  void Signal() const;
  // Lets go of the handle without closing it.
  void Forget() { handle_ = nullptr; }

 private:
  explicit EventRef(HANDLE handle) : handle_(handle) {}
  void Reset();

  HANDLE handle_ = nullptr;
};

struct Watch {
  uintptr_t key = 0;       // the open key's handle value
  std::string path;        // the key's folded path
  bool subtree = false;    // also changes below the key
  DWORD filter = 0;        // REG_NOTIFY_CHANGE_* bits
  HANDLE callerEvent = nullptr;  // the handle the caller gave, which names the watch
  EventRef event;
  int64_t armedAt = 0;     // newest change of the log when armed
};

class WatchList {
 public:
  // Adds a watch, replacing the one of the same key and caller's event.
  void Arm(Watch watch);
  // Removes the watches of a closed key and moves their events to *fired: closing a
  // watched key signals its watches.
  void CloseKey(uintptr_t key, std::vector<EventRef>* fired);
  // Drops every watch.
  void Clear() { watches_.clear(); }
  // Drops every watch without closing its event handle (in a child after fork).
  void Forget();
  bool empty() const { return watches_.empty(); }
  // The lowest armedAt of the watches (0 when there are none).
  int64_t OldestArming() const;

  // Removes every watch and moves its event to *fired.
  void FireAll(std::vector<EventRef>* fired);

  // Removes the watches that the change fires and moves their events to *fired.
  // A change of the log (sequence > 0) fires only watches armed before it.
  void Fire(const Change& change, int64_t sequence, std::vector<EventRef>* fired);

 private:
  // Removes the watches removed(watch) picks and moves their events to *fired.
  template <typename Predicate>
  void Remove(const Predicate& removed, std::vector<EventRef>* fired);

  std::vector<Watch> watches_;
};

}  // namespace winplat::registry

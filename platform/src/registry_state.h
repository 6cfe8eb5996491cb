// The registry state of the process: the store of the current machine root (re-opened
// when the root changes or the process forked), the table of open keys, the armed
// watches, and the watcher thread that, while any watch is armed, reads the change log
// whenever another process raised the machine's registry change count (it sleeps on the
// count's futex while nothing changes). Every registry call works through one Session, which holds
// the state's lock; any thread may open one.
#pragma once

#include <mutex>
#include <vector>

#include "registry_path.h"
#include "registry_store.h"
#include "registry_watch.h"
#include "winplat/types.h"

namespace winplat::registry {

// What a key handle stands for.
struct OpenKey {
  KeyRef key;
  DWORD access = 0;  // KEY_* rights it was opened with
};

class State;

// Exclusive use of the registry state for one call. Watches that the call's changes fire
// are signalled when the session ends, after the lock is released.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // 0, or the error of opening the machine root's store.
  DWORD status() const { return status_; }
  // The store; only when status() is 0.
  Store& store();

  // What the handle stands for (the root keys included) into *open, valid while the
  // session lasts and the handle stays open; 6 for an unknown handle.
  DWORD Resolve(HKEY key, const OpenKey** open);
  // A new handle for an opened key.
  HKEY AddKey(OpenKey open);
  // Closes a handle, signalling its armed watches; false for an unknown handle.
  bool CloseKey(HKEY key);
  // Arms a watch on an open key.
  DWORD Arm(HKEY key, const OpenKey& open, bool subtree, DWORD filter, HANDLE event);
  // Fires the watches that changes made by this process touch.
  void Dispatch(const ChangeList& changes);

 private:
  State& state_;
  std::unique_lock<std::mutex> lock_;
  DWORD status_ = ERROR_SUCCESS;
  // HKEY_CURRENT_USER as resolved by this session.
  OpenKey currentUser_;
  std::vector<EventRef> fired_;
};

}  // namespace winplat::registry

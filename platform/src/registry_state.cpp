#include "registry_state.h"

#include <pthread.h>

#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "internal.h"
#include "kernel_segment.h"
#include "winplat/lasterror.h"
#include "winplat/machine.h"
#include "winplat/registry.h"

namespace winplat::registry {
namespace {

constexpr char kDatabaseFile[] = "registry.db";
constexpr DWORD kAllAccess = 0xFFFFFFFF;
constexpr uintptr_t kFirstKeyHandle = 0x1000;

}  // namespace

class State {
 public:
  // The one state of the process. It is never destroyed, so that calls made while the
  // process exits still find it; ShutdownAtUnload stops its thread.
  static State& Get() {
    static internal::NoDestructor<State> state;
    return state.get();
  }

  // Stops the watcher thread for good; watches still fire for this process's changes.
  void Shutdown();

 private:
  friend class Session;
  friend class internal::NoDestructor<State>;

  State() { pthread_atfork(&BeforeFork, &AfterForkInParent, &AfterForkInChild); }

  DWORD EnsureStore();
  void StartWatcher();
  void WatchLoop();
  void PollOthers(std::vector<EventRef>* fired);
  // Tells the other processes' watchers that this process committed a change.
  void Announce();
  // Counts this process among the machine's watching processes while it has watches.
  void CountAsWatcher();
  void UncountIfIdle();
  // Whether a change must go to the log: another process may be watching.
  bool OthersWatch() const;

  static void BeforeFork() { Get().mutex_.lock(); }
  static void AfterForkInParent() { Get().mutex_.unlock(); }
  static void AfterForkInChild();

  std::mutex mutex_;
  // Everything below is guarded by mutex_.
  std::unique_ptr<Store> store_;
  uint64_t storeGeneration_ = 0;
  // The machine's shared segment, whose registry change count wakes the watchers.
  std::shared_ptr<internal::Segment> segment_;
  // The segment the watcher thread sleeps on.
  std::shared_ptr<internal::Segment> watcherSegment_;
  bool countedAsWatcher_ = false;
  std::unordered_map<uintptr_t, OpenKey> keys_;
  uintptr_t nextKey_ = kFirstKeyHandle;
  WatchList watches_;
  std::unique_ptr<std::thread> watcher_;
  bool watcherRunning_ = false;
  bool stopping_ = false;
  int64_t lastSeen_ = 0;  // newest change of the log the watcher has looked at
};

namespace {

// Stops the watcher thread when the library is unloaded or the process exits.
struct ShutdownAtUnload {
  ~ShutdownAtUnload() { State::Get().Shutdown(); }
} shutdownAtUnload;

// Signals and then closes the events of fired watches; the caller's last error stays.
void Signal(std::vector<EventRef>* events) {
  if (events->empty()) return;
  const DWORD lastError = GetLastError();
  for (const auto& event : *events) event.Signal();
  events->clear();
  SetLastError(lastError);
}

}  // namespace

DWORD State::EnsureStore() {
  const uint64_t generation = MachineRootGeneration();
  if (store_ && storeGeneration_ == generation) return ERROR_SUCCESS;
  // Another machine: its own database, and none of the old machine's watches.
  store_.reset();
  watches_.Clear();
  UncountIfIdle();
  segment_.reset();
  const auto folder = MachineFolder(".");
  if (folder.empty()) return ERROR_CANTOPEN;
  DWORD error = ERROR_SUCCESS;
  store_ = Store::Open(folder / kDatabaseFile, CurrentUserSid(), &error);
  storeGeneration_ = generation;
  if (!store_) return error;
  store_->SetLogGate([this] { return OthersWatch(); });
  const DWORD lastError = GetLastError();
  segment_ = internal::Segment::SharedForCurrentRoot();
  SetLastError(lastError);
  // Without the segment (a root that cannot be written to) no other process is told.
  return ERROR_SUCCESS;
}

void State::StartWatcher() {
  if (watcherRunning_ && watcherSegment_ != segment_ && watcherSegment_) {
    // The thread sleeps on another machine's count; raise it so it looks again.
    watcherSegment_->AnnounceRegistryChange();
  }
  if (watcherRunning_ || stopping_ || !segment_) return;
  // A thread that ended has left the lock for good; joining it here cannot block on us.
  if (watcher_) watcher_->join();
  try {
    watcher_ = std::make_unique<std::thread>(&State::WatchLoop, this);
    watcherRunning_ = true;
  } catch (const std::system_error&) {
    // Without the thread only this process's changes are seen.
    watcher_.reset();
  }
}

void State::WatchLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_ && !watches_.empty() && segment_) {
    // The count is read before the log, so a change committed after the read wakes the
    // sleep below at once.
    // A new machine root's log starts over: read it from its watches' arming on.
    if (watcherSegment_ != segment_) lastSeen_ = watches_.OldestArming();
    std::shared_ptr<internal::Segment> segment = watcherSegment_ = segment_;
    const uint32_t seen = segment->RegistryChanges();
    std::vector<EventRef> fired;
    PollOthers(&fired);
    UncountIfIdle();
    lock.unlock();
    Signal(&fired);
    segment->AwaitRegistryChange(seen);
    lock.lock();
  }
  watcherSegment_.reset();
  watcherRunning_ = false;
}

void State::PollOthers(std::vector<EventRef>* fired) {
  // The watches belong to the store's machine; once the root changed they are gone,
  // and the new root's store opens only when a call needs it.
  if (!store_ || storeGeneration_ != MachineRootGeneration()) {
    store_.reset();
    watches_.Clear();
    return;
  }
  std::vector<LoggedChange> changes;
  int64_t latest = lastSeen_;
  bool lost = false;
  if (store_->ChangesOfOthersSince(lastSeen_, &changes, &latest, &lost) != ERROR_SUCCESS) {
    return;
  }
  lastSeen_ = latest;
  if (lost) {
    // Changes were pruned before this process read them: any watch may have been due.
    watches_.FireAll(fired);
    return;
  }
  for (const auto& logged : changes) watches_.Fire(logged.change, logged.sequence, fired);
}

void State::Announce() {
  if (segment_) segment_->AnnounceRegistryChange();
}

void State::CountAsWatcher() {
  if (countedAsWatcher_ || !segment_) return;
  segment_->AddRegistryWatcher();
  countedAsWatcher_ = true;
}

void State::UncountIfIdle() {
  if (!countedAsWatcher_ || !watches_.empty()) return;
  if (segment_) segment_->RemoveRegistryWatcher();
  countedAsWatcher_ = false;
}

bool State::OthersWatch() const {
  return !segment_ || segment_->RegistryWatchingProcesses() > (countedAsWatcher_ ? 1u : 0u);
}

void State::Shutdown() {
  std::unique_lock<std::mutex> lock(mutex_);
  stopping_ = true;
  if (watcherSegment_) watcherSegment_->AnnounceRegistryChange();
  auto thread = std::move(watcher_);
  lock.unlock();
  if (thread && thread->joinable()) thread->join();
}

void State::AfterForkInChild() {
  State& state = Get();
  // The child starts with no watcher thread and no watches, and opens its own
  // connection. The parent's connection, thread object and event handles are left
  // untouched: another thread of the parent may have held their locks at the fork.
  if (state.store_) state.store_->Abandon();
  state.store_.reset();
  static_cast<void>(state.watcher_.release());
  state.watcherRunning_ = false;
  state.watcherSegment_.reset();
  state.countedAsWatcher_ = false;
  state.watches_.Forget();
  state.mutex_.unlock();
}

Session::Session() : state_(State::Get()), lock_(state_.mutex_) {
  status_ = state_.EnsureStore();
}

Session::~Session() {
  state_.UncountIfIdle();
  lock_.unlock();
  Signal(&fired_);
}

Store& Session::store() { return *state_.store_; }

DWORD Session::Resolve(HKEY key, const OpenKey** open) {
  static internal::NoDestructor<OpenKey> machine(OpenKey{{KeyPath(u"HKLM")}, kAllAccess});
  static internal::NoDestructor<OpenKey> users(OpenKey{{KeyPath(u"HKU")}, kAllAccess});
  if (key == HKEY_LOCAL_MACHINE) {
    *open = &machine.get();
  } else if (key == HKEY_USERS) {
    *open = &users.get();
  } else if (key == HKEY_CURRENT_USER) {
    // The process's user may change; the hive is the one of its user now.
    currentUser_ = users.get();
    currentUser_.key.path.Append(CurrentUserSid(), &currentUser_.key.path);
    *open = &currentUser_;
  } else {
    auto found = state_.keys_.find(reinterpret_cast<uintptr_t>(key));
    if (found == state_.keys_.end()) return ERROR_INVALID_HANDLE;
    *open = &found->second;
  }
  return ERROR_SUCCESS;
}

HKEY Session::AddKey(OpenKey open) {
  const uintptr_t handle = state_.nextKey_++;
  state_.keys_.emplace(handle, std::move(open));
  return reinterpret_cast<HKEY>(handle);
}

bool Session::CloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_USERS || key == HKEY_CURRENT_USER) {
    return true;
  }
  const auto handle = reinterpret_cast<uintptr_t>(key);
  if (state_.keys_.erase(handle) == 0) return false;
  state_.watches_.CloseKey(handle, &fired_);
  return true;
}

DWORD Session::Arm(HKEY key, const OpenKey& open, bool subtree, DWORD filter,
                   HANDLE event) {
  // Counted first, so every change committed after the log position read below is logged.
  state_.CountAsWatcher();
  int64_t latest = 0;
  const DWORD result = store().LatestChange(&latest);
  if (result != ERROR_SUCCESS) return result;
  EventRef own = EventRef::Duplicate(event);
  if (!own) return ERROR_INVALID_HANDLE;
  state_.watches_.Arm({reinterpret_cast<uintptr_t>(key), open.key.path.Folded(), subtree, filter,
                       event, std::move(own), latest});
  state_.StartWatcher();
  return ERROR_SUCCESS;
}

void Session::Dispatch(const ChangeList& changes) {
  if (changes.empty()) return;
  state_.Announce();
  for (const auto& change : changes) state_.watches_.Fire(change, 0, &fired_);
}

}  // namespace winplat::registry

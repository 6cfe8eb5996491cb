// Segments of kernel-object state: mapping, locking, slots, references, wait records.
#include "kernel_segment.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "winplat/lasterror.h"

namespace winplat::internal {

// Each table is used from its start: entries at or past its *Used mark were never
// touched and are still zero pages of the sparse mapping.
struct SegmentLayout {
  uint64_t magic;
  // Compared when an existing file is mapped, so that a table of another size is refused instead
  // of being read at wrong offsets.
  uint64_t layoutSize;
  pthread_mutex_t lock;
  // Raised before use, so the first wait gets 1; a lower number means an earlier wait.
  uint64_t nextSequence;
  // This mark only rises. Freed slots below it go to the free list, and Find rejects indexes at or
  // above it.
  uint32_t objectsUsed;
  uint32_t freeObject;  // head of the free slots below objectsUsed
  uint32_t recordsUsed;
  uint32_t refsUsed;
  uint32_t freeRef;  // head of the free references below refsUsed
  uint32_t filesUsed;
  uint32_t registryChanges;   // futex word of the registry's watchers
  uint32_t registryWatchers;  // threads sleeping on it
  uint32_t registryWatchingProcesses;
  // The header ends here: MapSharedFile clears the bytes before this field when it initialises a
  // file, so a new header field belongs above this line.
  ObjectSlot objects[kSegmentObjects];
  WaitRecord records[kSegmentWaitRecords];
  ProcessRef refs[kSegmentProcessRefs];
  OpenFileRecord files[kSegmentOpenFiles];
};

namespace {

constexpr uint64_t kMagic = 0x34734f4b6c506e56;  // "VnPlKOs4"
constexpr char kSharedSegmentFile[] = "kernel-objects";

void InitMutex(pthread_mutex_t* mutex, bool shared) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // Other processes lock the shared mutex too, and one may die while holding it. A robust mutex
  // then reports EOWNERDEAD to the next locker instead of blocking it forever.
  if (shared) {
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  }
  pthread_mutex_init(mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

void InitHeader(SegmentLayout* layout, bool shared) {
  InitMutex(&layout->lock, shared);
  layout->layoutSize = sizeof(SegmentLayout);
  // Index 0 is a real entry, so an empty list needs kNoSlot; the other header fields may stay
  // zero. The magic is left to the caller, which writes it last.
  layout->freeObject = kNoSlot;
  layout->freeRef = kNoSlot;
}

// Maps the segment file, initialising it under an exclusive file lock when it is new
// (or when its creator died before finishing).
SegmentLayout* MapSharedFile(const std::filesystem::path& path) {
  // The file lock goes with the descriptor, so the early returns below need no unlock.
  FileDescriptor fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (fd.get() < 0 || flock(fd.get(), LOCK_EX) != 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return nullptr;
  }
  struct stat info;
  // Only a file that is too short is resized; the bytes added read as zero, as the unused tables
  // require.
  if (fstat(fd.get(), &info) != 0 || (static_cast<size_t>(info.st_size) < sizeof(SegmentLayout) &&
                                      ftruncate(fd.get(), sizeof(SegmentLayout)) != 0)) {
    SetLastError(Win32ErrorFromErrno(errno));
    return nullptr;
  }
  void* memory =
      mmap(nullptr, sizeof(SegmentLayout), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (memory == MAP_FAILED) {
    SetLastError(Win32ErrorFromErrno(errno));
    return nullptr;
  }
  auto* layout = static_cast<SegmentLayout*>(memory);
  if (layout->magic != kMagic) {
    // Only the header: the tables past their (zero) use marks are never read.
    std::memset(layout, 0, offsetof(SegmentLayout, objects));
    InitHeader(layout, true);
    // Written after the rest of the header: if the creator dies earlier, the next process finds no
    // magic and starts the header again.
    __atomic_store_n(&layout->magic, kMagic, __ATOMIC_RELEASE);
  } else if (layout->layoutSize != sizeof(SegmentLayout)) {
    munmap(memory, sizeof(SegmentLayout));
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The mapping outlives both this lock and the descriptor, which closes on return.
  flock(fd.get(), LOCK_UN);
  return layout;
}

}  // namespace

std::shared_ptr<Segment> Segment::Private() {
  // Built once, by the first caller, and never unmapped. A failed mapping ends the process, so
  // callers never get null.
  static NoDestructor<std::shared_ptr<Segment>> segment([] {
    void* memory = mmap(nullptr, sizeof(SegmentLayout), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) std::abort();
    auto* layout = static_cast<SegmentLayout*>(memory);
    InitHeader(layout, false);
    layout->magic = kMagic;
    return std::make_shared<Segment>(layout, false, Token{});
  }());
  return segment.get();
}

// Keeps one Segment per file in this process. HeldByThisThread compares Segment addresses, so a
// second Segment over the same file would hide that its lock is already held. The cache holds weak
// pointers, so the mapping goes with its last user.
std::shared_ptr<Segment> Segment::SharedForCurrentRoot() {
  struct Cache {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<Segment>> segments;
  };
  static NoDestructor<Cache> cache;

  const std::filesystem::path folder = RuntimeFolder();
  if (folder.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  const std::filesystem::path file = folder / kSharedSegmentFile;
  // Held through the mapping, so two threads that open the same file first share one Segment.
  std::lock_guard<std::mutex> guard(cache->mutex);
  for (auto it = cache->segments.begin(); it != cache->segments.end();) {
    it = it->second.expired() ? cache->segments.erase(it) : std::next(it);
  }
  // The first use of a file adds an empty entry; if mapping then fails, the next call erases it as
  // expired.
  std::weak_ptr<Segment>& entry = cache->segments[file.string()];
  if (std::shared_ptr<Segment> existing = entry.lock()) return existing;
  SegmentLayout* layout = MapSharedFile(file);
  if (!layout) return nullptr;
  auto segment = std::make_shared<Segment>(layout, true, Token{});
  entry = segment;
  return segment;
}

Segment::~Segment() { munmap(layout_, sizeof(SegmentLayout)); }

namespace {
// The segments whose lock the calling thread holds (at most the private and one shared).
// The thread-local state of every wait and signal uses the initial-exec model, read
// without a call; the library is loaded with the program, before any module.
[[gnu::tls_model("initial-exec")]] thread_local const Segment* heldSegments[2] = {nullptr,
                                                                                 nullptr};

// Wake words raised under a lock, woken once the thread holds no segment lock, so that a
// woken waiter does not at once block on a lock its waker still holds.
constexpr int kPendingWakes = 16;
[[gnu::tls_model("initial-exec")]] thread_local uint32_t* pendingWakes[kPendingWakes];
[[gnu::tls_model("initial-exec")]] thread_local int pendingWakeCount = 0;

void WakeLater(uint32_t* word) {
  // With 16 words waiting, the next one is woken at once, while the lock is still held. The waiter
  // may briefly block on that lock, but no wake is lost.
  if (pendingWakeCount == kPendingWakes) {
    FutexWake(word);
    return;
  }
  pendingWakes[pendingWakeCount++] = word;
}

void WakePending() {
  for (int index = 0; index < pendingWakeCount; ++index) FutexWake(pendingWakes[index]);
  pendingWakeCount = 0;
}
}  // namespace

void Segment::Lock() {
  // EOWNERDEAD still means that this thread now has the lock. Unless the mutex is marked
  // consistent before it is unlocked, later lock attempts fail.
  if (pthread_mutex_lock(&layout_->lock) == EOWNERDEAD) {
    // A process died holding the lock; its half-done change is taken as it stands.
    pthread_mutex_consistent(&layout_->lock);
  }
  // Two entries are enough for the private segment and one shared one; a third segment would be
  // locked without being noted here.
  for (const Segment*& held : heldSegments) {
    if (!held) {
      held = this;
      break;
    }
  }
}

void Segment::Unlock() {
  for (const Segment*& held : heldSegments) {
    if (held == this) held = nullptr;
  }
  pthread_mutex_unlock(&layout_->lock);
  // With both segments held, unlocking the first sends nothing and unlocking the second sends the
  // wakes of both. This comes after the mutex is released, so the woken threads can take it.
  if (pendingWakeCount > 0 && !heldSegments[0] && !heldSegments[1]) WakePending();
}

bool Segment::HeldByThisThread() const {
  return heldSegments[0] == this || heldSegments[1] == this;
}

ObjectSlot& Segment::slot(uint32_t index) { return layout_->objects[index]; }

WaitRecord& Segment::record(uint32_t index) { return layout_->records[index]; }

// A handle keeps the serial its slot had when opened. If that was 4, FreeSlot has made it 5, and
// the old handle finds nothing even when the slot again holds an object of the same kind.
ObjectSlot* Segment::Find(uint32_t index, uint32_t serial, ObjectKind kind) {
  if (index >= layout_->objectsUsed) return nullptr;
  ObjectSlot& candidate = layout_->objects[index];
  return candidate.kind == kind && candidate.serial == serial ? &candidate : nullptr;
}

ProcessRef Segment::Self() const {
  // All holders in the private segment are this process, so one fixed identity serves them all,
  // and RefAlive never looks it up.
  if (!shared_) return ProcessRef{0, 0, 0, kNoSlot};
  const ThreadIdentity self = CurrentThread();
  return ProcessRef{self.pid, 0, self.processStart, kNoSlot};
}

bool Segment::RefAlive(const ProcessRef& ref) const {
  return !shared_ || ProcessAlive(ref.pid, ref.processStart);
}

// Overwrites the entry's next link, so the caller must first have read that link or taken the
// entry out of its list.
void Segment::FreeRef(uint32_t index) {
  layout_->refs[index] = ProcessRef{0, 0, 0, layout_->freeRef};
  layout_->freeRef = index;
}

bool Segment::PruneDeadRefs(ObjectSlot& slot) {
  // link points at the field that names the current entry, either the slot's head or the previous
  // entry's next, so removing the first entry needs no special case. After a removal link stays
  // put, as it already names the following entry.
  for (uint32_t* link = &slot.refs; *link != kNoSlot;) {
    const uint32_t index = *link;
    if (RefAlive(layout_->refs[index])) {
      link = &layout_->refs[index].next;
    } else {
      *link = layout_->refs[index].next;
      FreeRef(index);
    }
  }
  return slot.refs != kNoSlot;
}

void Segment::FreeSlot(ObjectSlot& slot) {
  for (uint32_t ref = slot.refs; ref != kNoSlot;) {
    const uint32_t next = layout_->refs[ref].next;
    FreeRef(ref);
    ref = next;
  }
  // The raised serial survives the clearing, so handles and wait records that remember the old one
  // no longer match this slot.
  const uint32_t serial = slot.serial + 1;
  std::memset(&slot, 0, sizeof(slot));
  slot.serial = serial;
  slot.refs = kNoSlot;
  slot.nextFree = layout_->freeObject;
  layout_->freeObject = static_cast<uint32_t>(&slot - layout_->objects);
}

uint32_t Segment::FindNamed(std::u16string_view name) {
  for (uint32_t index = 0; index < layout_->objectsUsed; ++index) {
    ObjectSlot& candidate = layout_->objects[index];
    if (candidate.kind == ObjectKind::Free || candidate.nameLength != name.size() ||
        std::u16string_view(candidate.name, candidate.nameLength) != name) {
      continue;
    }
    // Holders that died never released their references. If none is left alive, the object is
    // freed and reported as not found, so a creator starts afresh and not with the state they
    // left.
    if (PruneDeadRefs(candidate)) return index;
    FreeSlot(candidate);
    return kNoSlot;
  }
  return kNoSlot;
}

// Prefers a freed slot, then one never used. The new slot has no holder yet, so the caller must
// call AddRef before unlocking; until then a sweep for dead holders would free it.
uint32_t Segment::Allocate(ObjectKind kind, std::u16string_view name) {
  for (int pass = 0; pass < 2; ++pass) {
    uint32_t index = layout_->freeObject;
    if (index != kNoSlot) {
      layout_->freeObject = layout_->objects[index].nextFree;
    } else if (layout_->objectsUsed < kSegmentObjects) {
      index = layout_->objectsUsed++;
      layout_->objects[index].serial = 0;
    }
    if (index != kNoSlot) {
      ObjectSlot& slot = layout_->objects[index];
      // Carried over the clearing, so that the slot's earlier users stay recognisable as stale.
      const uint32_t serial = slot.serial;
      std::memset(&slot, 0, sizeof(slot));
      slot.serial = serial;
      slot.kind = kind;
      slot.refs = kNoSlot;
      slot.nameLength = static_cast<uint32_t>(name.size());
      std::copy(name.begin(), name.end(), slot.name);
      return index;
    }
    // Full: free the objects whose every holder has ended, then try once more.
    for (uint32_t used = 0; used < layout_->objectsUsed; ++used) {
      ObjectSlot& candidate = layout_->objects[used];
      // FreeSlot puts what it frees on the free list, where the second pass finds it. If nothing
      // was freed, that pass fails as well and kNoSlot is returned.
      if (candidate.kind != ObjectKind::Free && !PruneDeadRefs(candidate)) FreeSlot(candidate);
    }
  }
  return kNoSlot;
}

bool Segment::AddRef(uint32_t index) {
  ObjectSlot& target = layout_->objects[index];
  const ProcessRef self = Self();
  // A process has one entry per object: opening the same object twice gives a single entry with
  // count 2.
  for (uint32_t ref = target.refs; ref != kNoSlot; ref = layout_->refs[ref].next) {
    ProcessRef& held = layout_->refs[ref];
    if (held.pid == self.pid && held.processStart == self.processStart) {
      ++held.count;
      return true;
    }
  }
  uint32_t fresh = layout_->freeRef;
  if (fresh != kNoSlot) {
    layout_->freeRef = layout_->refs[fresh].next;
  } else if (layout_->refsUsed < kSegmentProcessRefs) {
    fresh = layout_->refsUsed++;
  } else {
    // A slot just allocated would otherwise stay in use with no holder; one that other processes
    // hold is left alone.
    if (target.refs == kNoSlot) FreeSlot(target);
    return false;
  }
  layout_->refs[fresh] = ProcessRef{self.pid, 1, self.processStart, target.refs};
  target.refs = fresh;
  return true;
}

void Segment::Release(uint32_t index, uint32_t serial) {
  ObjectSlot& target = layout_->objects[index];
  // The slot may have been freed meanwhile and given to another object, whose references must not
  // be touched.
  if (target.kind == ObjectKind::Free || target.serial != serial) return;
  const ProcessRef self = Self();
  for (uint32_t* link = &target.refs; *link != kNoSlot; link = &layout_->refs[*link].next) {
    ProcessRef& held = layout_->refs[*link];
    // In a shared segment, a forked child finds no entry under its own pid, so closing inherited
    // handles does not use up the parent's references.
    if (held.pid != self.pid || held.processStart != self.processStart) continue;
    if (--held.count == 0) {
      const uint32_t gone = *link;
      *link = held.next;
      FreeRef(gone);
    }
    break;
  }
  if (target.refs == kNoSlot) FreeSlot(target);
}

uint32_t Segment::AllocateRecord(const ThreadIdentity& waiter) {
  for (int pass = 0; pass < 2; ++pass) {
    uint32_t index = 0;
    while (index < layout_->recordsUsed && layout_->records[index].state != WaitState::Free) {
      ++index;
    }
    // No free record lies below the mark, so the mark rises by one. When the table is full, the
    // records of ended processes are freed and the search runs once more.
    if (index == layout_->recordsUsed) {
      if (index == kSegmentWaitRecords) {
        PruneDeadRecords();
        continue;
      }
      ++layout_->recordsUsed;
    }
    WaitRecord& candidate = layout_->records[index];
    // The wake word is kept when a record is reused, so it goes on counting and does not fall back
    // to a value an earlier wait has seen.
    const uint32_t wakeWord = candidate.wakeWord;
    std::memset(&candidate, 0, sizeof(candidate));
    candidate.wakeWord = wakeWord;
    candidate.state = WaitState::Waiting;
    candidate.waiter = waiter;
    // The record starts with count 0. The caller fills in its slots, positions and serials and
    // then calls Enlist.
    candidate.sequence = ++layout_->nextSequence;
    candidate.partnerRecord = kNoSlot;
    return index;
  }
  return kNoSlot;
}

// Call once per record, after its list is complete; FreeRecord takes the same counts back. Without
// it SatisfyWaiters sees a count of 0 and never looks for the record.
void Segment::Enlist(uint32_t index) {
  const WaitRecord& record = layout_->records[index];
  for (uint32_t entry = 0; entry < record.count; ++entry) {
    ++layout_->objects[record.slots[entry]].waiters;
  }
}

void Segment::PruneDeadRecords() {
  for (uint32_t index = 0; index < layout_->recordsUsed; ++index) {
    const WaitRecord& candidate = layout_->records[index];
    if (candidate.state != WaitState::Free &&
        !ProcessAlive(candidate.waiter.pid, candidate.waiter.processStart)) {
      FreeRecord(index);
    }
  }
}

void Segment::Satisfy(uint32_t index, uint32_t result) {
  WaitRecord& target = layout_->records[index];
  target.state = WaitState::Satisfied;
  target.result = result;
  // The result is stored before the word changes, so a waiter that sees the new word also sees the
  // result. A waiter not yet asleep finds a word other than the one it expected, and its futex
  // call returns at once.
  __atomic_add_fetch(&target.wakeWord, 1, __ATOMIC_RELEASE);
  WakeLater(&target.wakeWord);
}

void Segment::FreeRecord(uint32_t index) {
  WaitRecord& record = layout_->records[index];
  // Freeing a record twice must not lower the waiter counts twice.
  if (record.state == WaitState::Free) return;
  // A slot freed and reused since the wait began no longer counts this record.
  for (uint32_t entry = 0; entry < record.count; ++entry) {
    ObjectSlot& slot = layout_->objects[record.slots[entry]];
    if (slot.kind != ObjectKind::Free && slot.serial == record.serials[entry] && slot.waiters > 0) {
      --slot.waiters;
    }
  }
  record.state = WaitState::Free;
  record.count = 0;
}

uint32_t Segment::RecordsInUse() const { return layout_->recordsUsed; }

uint32_t Segment::RegistryChanges() const {
  return __atomic_load_n(&layout_->registryChanges, __ATOMIC_SEQ_CST);
}

void Segment::AnnounceRegistryChange() {
  // The change is counted before the sleepers are, while AwaitRegistryChange does the reverse. So
  // either the watcher is seen here and woken, or its futex call finds the new value and does not
  // sleep.
  __atomic_add_fetch(&layout_->registryChanges, 1, __ATOMIC_SEQ_CST);
  if (__atomic_load_n(&layout_->registryWatchers, __ATOMIC_SEQ_CST) > 0) {
    FutexWake(&layout_->registryChanges);
  }
}

void Segment::AddRegistryWatcher() {
  __atomic_add_fetch(&layout_->registryWatchingProcesses, 1, __ATOMIC_SEQ_CST);
}

void Segment::RemoveRegistryWatcher() {
  __atomic_sub_fetch(&layout_->registryWatchingProcesses, 1, __ATOMIC_SEQ_CST);
}

uint32_t Segment::RegistryWatchingProcesses() const {
  return __atomic_load_n(&layout_->registryWatchingProcesses, __ATOMIC_SEQ_CST);
}

void Segment::AwaitRegistryChange(uint32_t seen) {
  __atomic_add_fetch(&layout_->registryWatchers, 1, __ATOMIC_SEQ_CST);
  // With seen 7 and the word already at 8 this returns at once. It can also return without a
  // change, for instance on a signal, so the caller must compare RegistryChanges again.
  FutexWait(&layout_->registryChanges, seen, INFINITE);
  __atomic_sub_fetch(&layout_->registryWatchers, 1, __ATOMIC_SEQ_CST);
}

bool Segment::ShareConflict(uint64_t device, uint64_t inode, uint32_t access, uint32_t share) {
  for (uint32_t index = 0; index < layout_->filesUsed; ++index) {
    OpenFileRecord& held = layout_->files[index];
    if (!held.used || held.device != device || held.inode != inode) continue;
    // Both sides must allow each other. With access 3 against a held share of 1, 3 & ~1 leaves 2,
    // an access the holder does not share, so the two conflict.
    if ((access & ~held.share) == 0 && (held.access & ~share) == 0) continue;
    // Whether the holder still runs is asked only when it would conflict. A dead holder's record
    // is cleared and the search goes on.
    if (ProcessAlive(held.pid, held.processStart)) return true;
    held = OpenFileRecord{};
  }
  return false;
}

// Does not look for conflicts itself. ShareConflict and this call belong under one lock, or
// another process could add a conflicting record between them.
uint32_t Segment::AddOpenFile(uint64_t device, uint64_t inode, uint32_t access, uint32_t share) {
  uint32_t index = 0;
  while (index < layout_->filesUsed && layout_->files[index].used) ++index;
  if (index == layout_->filesUsed) {
    if (index == kSegmentOpenFiles) return kNoSlot;
    ++layout_->filesUsed;
  }
  const ThreadIdentity self = CurrentThread();
  layout_->files[index] =
      OpenFileRecord{device, inode, self.processStart, self.pid, access, share, 1};
  return index;
}

void Segment::RemoveOpenFile(uint32_t index) {
  OpenFileRecord& record = layout_->files[index];
  const ThreadIdentity self = CurrentThread();
  // Only the process that added the record may clear it; a forked child has another pid, so it
  // leaves its parent's record in place.
  if (record.used && record.pid == self.pid && record.processStart == self.processStart) {
    record = OpenFileRecord{};
  }
}

SegmentLocks::SegmentLocks(Segment* first, Segment* second) : order_{first, second} {
  // The private segment is locked before the shared one, whatever order the caller names them in.
  // SatisfyThroughPartner adds the partner's lock to one already held, so a different order here
  // could deadlock two threads.
  if (order_[0] && order_[1] && order_[0]->shared() && !order_[1]->shared()) {
    std::swap(order_[0], order_[1]);
  }
  // The same segment given twice is locked once, as a second lock would block on the first.
  if (order_[0] == order_[1]) order_[1] = nullptr;
  Lock();
}

void SegmentLocks::Lock() {
  if (held_) return;
  for (Segment* segment : order_) {
    if (segment) segment->Lock();
  }
  held_ = true;
}

void SegmentLocks::Unlock() {
  if (!held_) return;
  // In reverse order; pending wakes go out with the last unlock.
  for (int index = 1; index >= 0; --index) {
    if (order_[index]) order_[index]->Unlock();
  }
  held_ = false;
}

void FutexWait(uint32_t* word, uint32_t expected, DWORD milliseconds) {
  // 2500 ms becomes 2 s and 500000000 ns, counted from the call. INFINITE passes no timeout at
  // all.
  timespec timeout{static_cast<time_t>(milliseconds / 1000),
                   static_cast<long>(milliseconds % 1000) * 1000000L};
  // A wake, a timeout, a signal and a changed word all look alike to the caller, which must read
  // its state again. The private futex flag is absent because these words may lie in memory shared
  // between processes.
  syscall(SYS_futex, word, FUTEX_WAIT, expected, milliseconds == INFINITE ? nullptr : &timeout,
          nullptr, 0);
}

void FutexWake(uint32_t* word) {
  // INT_MAX wakes every thread asleep on the word.
  syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace winplat::internal

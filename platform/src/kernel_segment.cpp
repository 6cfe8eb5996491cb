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
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "winplat/lasterror.h"

namespace winplat::internal {

struct SegmentLayout {
  uint64_t magic;
  uint64_t layoutSize;
  pthread_mutex_t lock;
  uint64_t nextSequence;
  ObjectSlot objects[kSegmentObjects];
  WaitRecord records[kSegmentWaitRecords];
};

namespace {

constexpr uint64_t kMagic = 0x31734f4b6c506e56;  // "VnPlKOs1"
constexpr char kSharedSegmentFile[] = "kernel-objects";

void InitMutex(pthread_mutex_t* mutex, bool shared) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  if (shared) {
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  }
  pthread_mutex_init(mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Maps the segment file, initialising it under an exclusive file lock when it is new
// (or when its creator died before finishing).
SegmentLayout* MapSharedFile(const std::filesystem::path& path) {
  FileDescriptor fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (fd.get() < 0 || flock(fd.get(), LOCK_EX) != 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return nullptr;
  }
  struct stat info;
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
    std::memset(layout, 0, sizeof(SegmentLayout));
    InitMutex(&layout->lock, true);
    layout->layoutSize = sizeof(SegmentLayout);
    __atomic_store_n(&layout->magic, kMagic, __ATOMIC_RELEASE);
  } else if (layout->layoutSize != sizeof(SegmentLayout)) {
    munmap(memory, sizeof(SegmentLayout));
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  flock(fd.get(), LOCK_UN);
  return layout;
}

}  // namespace

std::shared_ptr<Segment> Segment::Private() {
  static NoDestructor<std::shared_ptr<Segment>> segment([] {
    void* memory = mmap(nullptr, sizeof(SegmentLayout), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) std::abort();
    auto* layout = static_cast<SegmentLayout*>(memory);
    InitMutex(&layout->lock, false);
    layout->magic = kMagic;
    layout->layoutSize = sizeof(SegmentLayout);
    return std::make_shared<Segment>(layout, false, Token{});
  }());
  return segment.get();
}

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
  std::lock_guard<std::mutex> guard(cache->mutex);
  for (auto it = cache->segments.begin(); it != cache->segments.end();) {
    it = it->second.expired() ? cache->segments.erase(it) : std::next(it);
  }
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
thread_local const Segment* heldSegments[2] = {nullptr, nullptr};
}  // namespace

void Segment::Lock() {
  if (pthread_mutex_lock(&layout_->lock) == EOWNERDEAD) {
    // A process died holding the lock; its half-done change is taken as it stands.
    pthread_mutex_consistent(&layout_->lock);
  }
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
}

bool Segment::HeldByThisThread() const {
  return heldSegments[0] == this || heldSegments[1] == this;
}

ObjectSlot& Segment::slot(uint32_t index) { return layout_->objects[index]; }

WaitRecord& Segment::record(uint32_t index) { return layout_->records[index]; }

ObjectSlot* Segment::Find(uint32_t index, uint32_t serial, ObjectKind kind) {
  if (index >= kSegmentObjects) return nullptr;
  ObjectSlot& candidate = layout_->objects[index];
  return candidate.kind == kind && candidate.serial == serial ? &candidate : nullptr;
}

ProcessRef Segment::Self() const {
  if (!shared_) return ProcessRef{0, 0, 0};
  const ThreadIdentity self = CurrentThread();
  return ProcessRef{self.pid, 0, self.processStart};
}

bool Segment::RefAlive(const ProcessRef& ref) const {
  return !shared_ || ProcessAlive(ref.pid, ref.processStart);
}

bool Segment::PruneDeadRefs(ObjectSlot& slot) {
  bool anyLeft = false;
  for (ProcessRef& ref : slot.refs) {
    if (ref.count == 0) continue;
    if (RefAlive(ref)) {
      anyLeft = true;
    } else {
      ref = ProcessRef{};
    }
  }
  return anyLeft;
}

void Segment::FreeSlot(ObjectSlot& slot) {
  const uint32_t serial = slot.serial + 1;
  std::memset(&slot, 0, sizeof(slot));
  slot.serial = serial;
}

uint32_t Segment::FindNamed(std::u16string_view name) {
  for (uint32_t index = 0; index < kSegmentObjects; ++index) {
    ObjectSlot& candidate = layout_->objects[index];
    if (candidate.kind == ObjectKind::Free || candidate.nameLength != name.size() ||
        std::u16string_view(candidate.name, candidate.nameLength) != name) {
      continue;
    }
    if (PruneDeadRefs(candidate)) return index;
    FreeSlot(candidate);
    return kNoSlot;
  }
  return kNoSlot;
}

uint32_t Segment::Allocate(ObjectKind kind, std::u16string_view name) {
  for (int pass = 0; pass < 2; ++pass) {
    for (uint32_t index = 0; index < kSegmentObjects; ++index) {
      ObjectSlot& candidate = layout_->objects[index];
      if (candidate.kind != ObjectKind::Free) continue;
      candidate.kind = kind;
      candidate.nameLength = static_cast<uint32_t>(name.size());
      std::copy(name.begin(), name.end(), candidate.name);
      return index;
    }
    // Full: free the objects whose every holder has ended, then try once more.
    for (ObjectSlot& candidate : layout_->objects) {
      if (candidate.kind != ObjectKind::Free && !PruneDeadRefs(candidate)) FreeSlot(candidate);
    }
  }
  return kNoSlot;
}

bool Segment::AddRef(uint32_t index) {
  ObjectSlot& target = layout_->objects[index];
  const ProcessRef self = Self();
  ProcessRef* empty = nullptr;
  for (ProcessRef& ref : target.refs) {
    if (ref.count > 0 && ref.pid == self.pid && ref.processStart == self.processStart) {
      ++ref.count;
      return true;
    }
    if (ref.count == 0 && !empty) empty = &ref;
  }
  if (!empty) {
    PruneDeadRefs(target);
    empty = std::find_if(std::begin(target.refs), std::end(target.refs),
                         [](const ProcessRef& ref) { return ref.count == 0; });
    if (empty == std::end(target.refs)) return false;
  }
  *empty = ProcessRef{self.pid, 1, self.processStart};
  return true;
}

void Segment::Release(uint32_t index, uint32_t serial) {
  ObjectSlot& target = layout_->objects[index];
  if (target.kind == ObjectKind::Free || target.serial != serial) return;
  const ProcessRef self = Self();
  bool anyLeft = false;
  for (ProcessRef& ref : target.refs) {
    if (ref.count > 0 && ref.pid == self.pid && ref.processStart == self.processStart) {
      --ref.count;
    }
    anyLeft = anyLeft || ref.count > 0;
  }
  if (!anyLeft) FreeSlot(target);
}

uint32_t Segment::AllocateRecord(const ThreadIdentity& waiter) {
  for (int pass = 0; pass < 2; ++pass) {
    for (uint32_t index = 0; index < kSegmentWaitRecords; ++index) {
      WaitRecord& candidate = layout_->records[index];
      if (candidate.state != WaitState::Free) continue;
      const uint32_t wakeWord = candidate.wakeWord;
      std::memset(&candidate, 0, sizeof(candidate));
      candidate.wakeWord = wakeWord;
      candidate.state = WaitState::Waiting;
      candidate.waiter = waiter;
      candidate.sequence = ++layout_->nextSequence;
      candidate.partnerRecord = kNoSlot;
      return index;
    }
    PruneDeadRecords();
  }
  return kNoSlot;
}

void Segment::PruneDeadRecords() {
  for (WaitRecord& candidate : layout_->records) {
    if (candidate.state != WaitState::Free &&
        !ProcessAlive(candidate.waiter.pid, candidate.waiter.processStart)) {
      candidate.state = WaitState::Free;
    }
  }
}

void Segment::Satisfy(uint32_t index, uint32_t result) {
  WaitRecord& target = layout_->records[index];
  target.state = WaitState::Satisfied;
  target.result = result;
  __atomic_add_fetch(&target.wakeWord, 1, __ATOMIC_RELEASE);
  FutexWake(&target.wakeWord);
}

void Segment::FreeRecord(uint32_t index) { layout_->records[index].state = WaitState::Free; }

SegmentLocks::SegmentLocks(Segment* first, Segment* second) : order_{first, second} {
  if (order_[0] && order_[1] && order_[0]->shared() && !order_[1]->shared()) {
    std::swap(order_[0], order_[1]);
  }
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
  for (int index = 1; index >= 0; --index) {
    if (order_[index]) order_[index]->Unlock();
  }
  held_ = false;
}

void FutexWait(uint32_t* word, uint32_t expected, DWORD milliseconds) {
  timespec timeout{static_cast<time_t>(milliseconds / 1000),
                   static_cast<long>(milliseconds % 1000) * 1000000L};
  syscall(SYS_futex, word, FUTEX_WAIT, expected, milliseconds == INFINITE ? nullptr : &timeout,
          nullptr, 0);
}

void FutexWake(uint32_t* word) {
  syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace winplat::internal

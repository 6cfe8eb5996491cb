// The state of events, mutexes and threads, and the share modes of open files. A
// segment holds tables of object slots, process references, wait records and open-file
// records behind one lock. Unnamed objects live in the process's private segment; named
// ones and the open-file records in the shared segment of their machine root, a file of
// the runtime folder that every process of that root maps, guarded by a robust
// process-shared mutex so that a process dying inside it cannot block the others.
// Waiting threads sleep on a futex word of their wait record, which signalling threads
// (of any process) raise. Callers take the lock for every access to a slot or record.
// The shared segment also carries the registry's change count, on whose futex word the
// watcher threads of every process sleep (read and raised without the lock).
//
// The tables are reserved at their full size but only touched as far as they were ever
// used (the mapping is sparse), so they grow with use up to their limits; past a limit a
// call fails with ERROR_NO_SYSTEM_RESOURCES (ERROR_TOO_MANY_OPEN_FILES for files).
#pragma once

#include <pthread.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "internal.h"

namespace winplat::internal {

constexpr uint32_t kSegmentObjects = 1u << 16;
constexpr uint32_t kSegmentWaitRecords = 1u << 13;
constexpr uint32_t kSegmentProcessRefs = 1u << 18;
constexpr uint32_t kSegmentOpenFiles = 1u << 16;
constexpr uint32_t kMaxObjectName = MAX_PATH;
constexpr uint32_t kNoSlot = UINT32_MAX;

enum class ObjectKind : uint32_t { Free = 0, Event, Mutex, Thread };

// Handles one process holds to an object, one link of the object's list.
struct ProcessRef {
  int32_t pid;
  int32_t count;
  uint64_t processStart;
  uint32_t next;  // the next reference of the object, or of the free list; kNoSlot ends
};

struct ObjectSlot {
  ObjectKind kind;
  uint32_t serial;      // raised each time the slot is freed, so stale handles are refused
  uint32_t nameLength;  // 0 for an unnamed object
  WCHAR name[kMaxObjectName];
  uint32_t refs;        // first of the processes' references
  uint32_t nextFree;    // the next free slot while this one is free
  uint32_t waiters;     // wait records that name the object
  // Events and threads.
  uint32_t manualReset;
  uint32_t signaled;
  uint32_t exitCode;
  // Mutexes: owner and recursion; abandoned when the owner ended while holding it.
  ThreadIdentity owner;
  uint32_t recursion;
  uint32_t abandoned;
};

enum class WaitState : uint32_t { Free = 0, Waiting, Satisfied };

class Segment;

// One waiting thread. A wait over objects of two segments has its record in the shared
// segment and a proxy record in the private one that points to it.
struct WaitRecord {
  WaitState state;
  uint32_t wakeWord;  // futex word the waiting thread sleeps on
  ThreadIdentity waiter;
  uint64_t sequence;  // order of arrival: earlier waiters are served first
  uint32_t waitAll;
  uint32_t result;  // WAIT_OBJECT_0 + index or WAIT_ABANDONED_0 + index
  uint32_t count;
  uint32_t slots[MAXIMUM_WAIT_OBJECTS];
  uint32_t serials[MAXIMUM_WAIT_OBJECTS];    // of each slot when the wait began
  uint32_t positions[MAXIMUM_WAIT_OBJECTS];  // index of each slot in the caller's list
  // Proxy records only (private segment): the record that decides the wait.
  Segment* partner;
  uint32_t partnerRecord;
};

// One open file handle of a process: the file, and the access it was opened with and
// the access it lets others have, both as FILE_SHARE_READ/WRITE/DELETE bits.
struct OpenFileRecord {
  uint64_t device;
  uint64_t inode;
  uint64_t processStart;
  int32_t pid;
  uint32_t access;
  uint32_t share;
  uint32_t used;
};

struct SegmentLayout;

class Segment {
  struct Token {};

 public:
  Segment(SegmentLayout* layout, bool shared, Token) : layout_(layout), shared_(shared) {}

  // The process's segment of unnamed objects.
  static std::shared_ptr<Segment> Private();

  // The shared segment of the current machine root, or null with the last error set.
  static std::shared_ptr<Segment> SharedForCurrentRoot();

  ~Segment();
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;

  bool shared() const { return shared_; }
  void Lock();
  void Unlock();
  // True while the calling thread holds this segment's lock.
  bool HeldByThisThread() const;

  ObjectSlot& slot(uint32_t index);
  WaitRecord& record(uint32_t index);

  // The slot of a live object of that kind and serial, or null.
  ObjectSlot* Find(uint32_t index, uint32_t serial, ObjectKind kind);

  // The slot holding name (dropping the references of ended processes first), or kNoSlot.
  uint32_t FindNamed(std::u16string_view name);

  // A fresh slot of kind and name (empty: unnamed), or kNoSlot when the table is full.
  uint32_t Allocate(ObjectKind kind, std::u16string_view name);

  // Counts one more handle of the calling process; false when the reference table is
  // full. A slot left without references (a new one) is freed.
  bool AddRef(uint32_t index);

  // Drops one handle of the calling process; the last handle of all frees the slot.
  void Release(uint32_t index, uint32_t serial);

  // A free wait record (sequence set), or kNoSlot when the table is full.
  uint32_t AllocateRecord(const ThreadIdentity& waiter);

  // Counts the record, once its slots are filled in, as a waiter of each of its objects.
  void Enlist(uint32_t index);

  // Marks a record satisfied with result; its thread is woken once the caller holds no
  // segment lock any more.
  void Satisfy(uint32_t index, uint32_t result);

  // Returns a record to the free list.
  void FreeRecord(uint32_t index);

  // The records a scan for waiters has to look at: [0, RecordsInUse()).
  uint32_t RecordsInUse() const;

  // True when an open handle of a living process forbids opening the file with access
  // while sharing share (both FILE_SHARE_* bits); records of ended processes are dropped.
  bool ShareConflict(uint64_t device, uint64_t inode, uint32_t access, uint32_t share);

  // Records an open handle of the calling process; kNoSlot when the table is full.
  uint32_t AddOpenFile(uint64_t device, uint64_t inode, uint32_t access, uint32_t share);

  // Drops the record of a handle the calling process closes (not one it inherited).
  void RemoveOpenFile(uint32_t index);

  // The count of registry changes committed on the machine; no lock needed. A change
  // raises it and wakes the threads waiting for it.
  uint32_t RegistryChanges() const;
  void AnnounceRegistryChange();
  // Sleeps while the count is still seen.
  void AwaitRegistryChange(uint32_t seen);

  // Counts the processes that have registry watches armed (one each, while they have
  // any); changes are logged for other processes only while any has. A process that dies
  // counted stays counted, which only costs log rows.
  void AddRegistryWatcher();
  void RemoveRegistryWatcher();
  uint32_t RegistryWatchingProcesses() const;

 private:
  // The identity references are counted under: the process, or nobody in the private
  // segment (which only this process sees, also after fork).
  ProcessRef Self() const;
  bool RefAlive(const ProcessRef& ref) const;
  bool PruneDeadRefs(ObjectSlot& slot);  // true when references remain
  void FreeSlot(ObjectSlot& slot);
  void FreeRef(uint32_t index);
  void PruneDeadRecords();

  SegmentLayout* layout_;
  bool shared_;
};

// Holds the lock of one segment for a scope.
class SegmentLock {
 public:
  explicit SegmentLock(Segment& segment) : segment_(segment) { segment_.Lock(); }
  ~SegmentLock() { segment_.Unlock(); }
  SegmentLock(const SegmentLock&) = delete;
  SegmentLock& operator=(const SegmentLock&) = delete;

 private:
  Segment& segment_;
};

// Holds the locks of up to two segments, taken private first so that a thread holding
// the private lock may take a shared one, never the other way round.
class SegmentLocks {
 public:
  SegmentLocks(Segment* first, Segment* second);
  ~SegmentLocks() { Unlock(); }
  SegmentLocks(const SegmentLocks&) = delete;
  SegmentLocks& operator=(const SegmentLocks&) = delete;

  void Lock();
  void Unlock();

 private:
  Segment* order_[2];
  bool held_ = false;
};

// Sleeps while *word equals expected, at most milliseconds (INFINITE: no limit).
void FutexWait(uint32_t* word, uint32_t expected, DWORD milliseconds);

// Wakes every thread sleeping on *word.
void FutexWake(uint32_t* word);

}  // namespace winplat::internal

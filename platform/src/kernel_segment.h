// The state of events, mutexes and threads. A segment holds a table of object slots and
// a table of wait records behind one lock. Unnamed objects live in the process's private
// segment; named ones in the shared segment of their machine root, a file of the
// runtime folder that every process of that root maps, guarded by a robust
// process-shared mutex so that a process dying inside it cannot block the others.
// Waiting threads sleep on a futex word of their wait record, which signalling threads
// (of any process) raise. Callers take the lock for every access to a slot or record.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "internal.h"

namespace winplat::internal {

constexpr uint32_t kSegmentObjects = 1024;
constexpr uint32_t kSegmentWaitRecords = 256;
constexpr uint32_t kObjectProcessRefs = 16;
constexpr uint32_t kMaxObjectName = MAX_PATH;
constexpr uint32_t kNoSlot = UINT32_MAX;

enum class ObjectKind : uint32_t { Free = 0, Event, Mutex, Thread };

// Handles one process holds to an object.
struct ProcessRef {
  int32_t pid;
  int32_t count;
  uint64_t processStart;
};

struct ObjectSlot {
  ObjectKind kind;
  uint32_t serial;      // raised each time the slot is freed, so stale handles are refused
  uint32_t nameLength;  // 0 for an unnamed object
  WCHAR name[kMaxObjectName];
  ProcessRef refs[kObjectProcessRefs];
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
  uint32_t positions[MAXIMUM_WAIT_OBJECTS];  // index of each slot in the caller's list
  // Proxy records only (private segment): the record that decides the wait.
  Segment* partner;
  uint32_t partnerRecord;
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

  // Counts one more handle of the calling process; false when the reference table is full.
  bool AddRef(uint32_t index);

  // Drops one handle of the calling process; the last handle of all frees the slot.
  void Release(uint32_t index, uint32_t serial);

  // A free wait record (sequence set), or kNoSlot when the table is full.
  uint32_t AllocateRecord(const ThreadIdentity& waiter);

  // Marks a record satisfied with result and wakes its thread.
  void Satisfy(uint32_t index, uint32_t result);

  // Returns a record to the free list.
  void FreeRecord(uint32_t index);

 private:
  // The identity references are counted under: the process, or nobody in the private
  // segment (which only this process sees, also after fork).
  ProcessRef Self() const;
  bool RefAlive(const ProcessRef& ref) const;
  bool PruneDeadRefs(ObjectSlot& slot);  // true when references remain
  void FreeSlot(ObjectSlot& slot);
  void PruneDeadRecords();

  SegmentLayout* layout_;
  bool shared_;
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

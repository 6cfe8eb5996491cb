// CJobQueue runs work items on a small pool of threads of the core module: each posted
// item runs once on a queue thread and is then deleted. The queue owns every item posted
// to it, also one it refuses or never runs. Post may be called from any thread, also from
// an item; Start, Stop, Wait and destruction belong to the queue's owner.
#pragma once

#include <cstdint>

#include "vnLib/CoreOrdinals.h"
#include "winplat/types.h"

namespace vnLib {

// One piece of work for a job queue.
class CWorkItem {
 public:
  // Deleting an item that never ran frees what it still owns.
  virtual ~CWorkItem() = default;
  // The work, on a queue thread.
  virtual void Run() = 0;
};

class CJobQueue {
 public:
  // What Stop does with items still waiting.
  static constexpr uint32_t kStopRunWaiting = 0;      // run them first
  static constexpr uint32_t kStopDiscardWaiting = 1;  // delete them unrun

  // The option words, read by Start.
  struct Options {
    uint32_t maxWaiting = 0;  // most items waiting at once (0: no limit)
    uint32_t stopMode = kStopRunWaiting;
  };

  CJobQueue();
  // Stops the queue as Stop does and waits for its threads; destroyed on one of them, it
  // does not wait, and the threads end by themselves.
  virtual ~CJobQueue();
  CJobQueue(const CJobQueue&) = delete;
  CJobQueue& operator=(const CJobQueue&) = delete;

  // True once Start has started the threads and until Stop.
  bool IsStarted() const;
  // The option words to set before Start.
  Options& GetOptions() { return options_; }
  // Starts `threads` queue threads (at least one); true when started or running already.
  bool Start(uint32_t threads);
  // Hands `item` to the queue to run once and delete. False, the item deleted at once,
  // when the queue is not started, stopping, or holds maxWaiting items.
  virtual bool Post(CWorkItem* item);
  // Asks the threads to end once the waiting items are dealt with (stopMode).
  void Stop();
  // Waits up to `milliseconds` for the threads to end after Stop; false on time-out and
  // when called on one of the queue's own threads.
  bool Wait(uint32_t milliseconds);

 private:
  core::Queue* queue_;
  Options options_;
};

}  // namespace vnLib

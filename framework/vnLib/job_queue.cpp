// Job queues: a few threads that run posted work items one at a time each. A queue's
// state is shared by its handle and its threads, so a queue released on one of its own
// threads lives on until its last thread has ended.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "framework/vnLib/operations.h"

namespace vnLib::core {
namespace {

struct WorkItem {
  WorkFunction run;
  WorkFunction discard;
  void* item;
};

struct QueueState {
  std::mutex lock;
  // Work or Stop for the queue threads. Waits for the threads' end use `ended`, so that
  // a Post's notify_one always reaches a queue thread.
  std::condition_variable changed;
  std::condition_variable ended;
  std::deque<WorkItem> waiting;          // guarded by lock
  std::vector<std::thread::id> threads;  // running threads, guarded by lock
  bool started = false;                  // guarded by lock
  bool stopping = false;                 // guarded by lock
  DWORD maxWaiting = 0;
  DWORD stopMode = 0;
};

// What Stop does with waiting items, as vnLib::CJobQueue names it.
constexpr DWORD kStopDiscardWaiting = 1;

// The body of one queue thread.
void Serve(const std::shared_ptr<QueueState>& state) {
  std::unique_lock<std::mutex> hold(state->lock);
  for (;;) {
    state->changed.wait(hold, [&] { return state->stopping || !state->waiting.empty(); });
    if (state->stopping && state->stopMode == kStopDiscardWaiting) {
      std::deque<WorkItem> dropped;
      dropped.swap(state->waiting);
      hold.unlock();
      for (const WorkItem& work : dropped) work.discard(work.item);
      hold.lock();
    }
    if (state->waiting.empty()) break;
    const WorkItem work = state->waiting.front();
    state->waiting.pop_front();
    hold.unlock();
    work.run(work.item);
    hold.lock();
  }
  const auto self =
      std::find(state->threads.begin(), state->threads.end(), std::this_thread::get_id());
  if (self != state->threads.end()) state->threads.erase(self);
  state->ended.notify_all();
}

bool OnQueueThread(const QueueState& state) {
  return std::find(state.threads.begin(), state.threads.end(), std::this_thread::get_id()) !=
         state.threads.end();
}

}  // namespace

struct Queue {
  std::shared_ptr<QueueState> state = std::make_shared<QueueState>();
};

namespace impl {

Queue* QueueCreate() noexcept {
  return NoThrow<Queue*>(nullptr, [] { return new Queue; });
}

void QueueDestroy(Queue* queue) noexcept {
  if (queue == nullptr) return;
  QueueStop(queue);
  QueueWait(queue, INFINITE);
  delete queue;
}

BOOL QueueStart(Queue* queue, DWORD threads, DWORD maxWaiting, DWORD stopMode) noexcept {
  if (queue == nullptr) return FALSE;
  const std::shared_ptr<QueueState>& state = queue->state;
  std::lock_guard<std::mutex> hold(state->lock);
  if (state->started) return state->stopping ? FALSE : TRUE;
  state->maxWaiting = maxWaiting;
  state->stopMode = stopMode;
  return NoThrow(FALSE, [&] {
    const DWORD count = threads == 0 ? 1 : threads;
    state->threads.reserve(count);
    for (DWORD started = 0; started < count; ++started) {
      // The new thread waits for the lock held here, so it is listed before it runs.
      std::thread thread(Serve, state);
      state->threads.push_back(thread.get_id());
      thread.detach();
      state->started = true;
    }
    return TRUE;
  });
}

BOOL QueueIsStarted(Queue* queue) noexcept {
  if (queue == nullptr) return FALSE;
  std::lock_guard<std::mutex> hold(queue->state->lock);
  return queue->state->started && !queue->state->stopping ? TRUE : FALSE;
}

BOOL QueuePost(Queue* queue, WorkFunction run, WorkFunction discard, void* item) noexcept {
  if (queue == nullptr || run == nullptr || discard == nullptr) {
    if (discard != nullptr) discard(item);
    return FALSE;
  }
  QueueState& state = *queue->state;
  std::unique_lock<std::mutex> hold(state.lock);
  const bool accepted = state.started && !state.stopping &&
                        (state.maxWaiting == 0 || state.waiting.size() < state.maxWaiting) &&
                        NoThrow(false, [&] {
                          state.waiting.push_back(WorkItem{run, discard, item});
                          return true;
                        });
  hold.unlock();
  if (!accepted) {
    discard(item);
    return FALSE;
  }
  state.changed.notify_one();
  return TRUE;
}

void QueueStop(Queue* queue) noexcept {
  if (queue == nullptr) return;
  std::lock_guard<std::mutex> hold(queue->state->lock);
  queue->state->stopping = true;
  queue->state->changed.notify_all();
}

BOOL QueueWait(Queue* queue, DWORD milliseconds) noexcept {
  if (queue == nullptr) return FALSE;
  QueueState& state = *queue->state;
  std::unique_lock<std::mutex> hold(state.lock);
  if (OnQueueThread(state)) return FALSE;
  const auto allEnded = [&] { return state.threads.empty(); };
  if (milliseconds == INFINITE) {
    state.ended.wait(hold, allEnded);
    return TRUE;
  }
  return state.ended.wait_for(hold, std::chrono::milliseconds(milliseconds), allEnded) ? TRUE
                                                                                       : FALSE;
}

}  // namespace impl
}  // namespace vnLib::core

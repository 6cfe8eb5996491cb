#include "vnLib/JobQueue.h"

#include "vnLib/CoreApi.h"

namespace vnLib {
namespace {

void RunItem(void* item) {
  auto* work = static_cast<CWorkItem*>(item);
  work->Run();
  delete work;
}

void DiscardItem(void* item) { delete static_cast<CWorkItem*>(item); }

}  // namespace

CJobQueue::CJobQueue() : queue_(core::Api().QueueCreate()) {}

CJobQueue::~CJobQueue() { core::Api().QueueDestroy(queue_); }

bool CJobQueue::IsStarted() const { return core::Api().QueueIsStarted(queue_) != FALSE; }

bool CJobQueue::Start(uint32_t threads) {
  return core::Api().QueueStart(queue_, threads, options_.maxWaiting, options_.stopMode) != FALSE;
}

bool CJobQueue::Post(CWorkItem* item) {
  if (item == nullptr) return false;
  return core::Api().QueuePost(queue_, &RunItem, &DiscardItem, item) != FALSE;
}

void CJobQueue::Stop() { core::Api().QueueStop(queue_); }

bool CJobQueue::Wait(uint32_t milliseconds) {
  return core::Api().QueueWait(queue_, milliseconds) != FALSE;
}

}  // namespace vnLib

#include "vnLib/Thread.h"

#include "vnLib/CoreApi.h"

namespace vnLib {

CThread::CThread() : exitEvent_(core::Api().EventCreate(nullptr, TRUE, FALSE, nullptr)) {}

CThread::~CThread() {
  if (thread_ != nullptr) core::Api().HandleClose(thread_);
  if (exitEvent_ != nullptr) core::Api().HandleClose(exitEvent_);
}

bool CThread::IsRunning() {
  return thread_ != nullptr && core::Api().ThreadIsRunning(thread_) != FALSE;
}

void CThread::RequestExit() {
  if (exitEvent_ != nullptr) core::Api().EventSet(exitEvent_);
}

bool CThread::WaitForExit(uint32_t milliseconds) {
  if (thread_ == nullptr) return true;
  if (threadId_ == core::Api().CurrentThreadId()) return false;
  return core::Api().HandleWait(thread_, milliseconds) == WAIT_OBJECT_0;
}

HANDLE CThread::GetExitEvent() { return exitEvent_; }

bool CThread::Create(uint32_t stackSize, uint32_t flags, uint32_t* threadId) {
  if (exitEvent_ == nullptr || IsRunning()) return false;
  if (thread_ != nullptr) {
    core::Api().HandleClose(thread_);
    thread_ = nullptr;
  }
  core::Api().EventReset(exitEvent_);
  DWORD id = 0;
  thread_ = core::Api().ThreadCreate(&CThread::ThreadMain, this, stackSize, flags, &id);
  if (thread_ == nullptr) return false;
  threadId_ = id;
  if (threadId != nullptr) *threadId = id;
  return true;
}

DWORD CThread::ThreadMain(void* self) { return static_cast<CThread*>(self)->Run(); }

}  // namespace vnLib

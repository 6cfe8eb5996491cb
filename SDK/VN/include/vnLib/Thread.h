// CThread is the framework's thread class: a derived class supplies the body as Run, and
// Create starts it on a new thread unless it is running. Every thread has an exit event
// (manual reset) that RequestExit signals and that a long-running Run waits on. One
// owner thread calls Create, RequestExit and WaitForExit; IsRunning may be asked anywhere.
#pragma once

#include <cstdint>

#include "winplat/types.h"

namespace vnLib {

class CThread {
 public:
  CThread();
  // Closes the handles; a running thread must have been stopped before.
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // True while Run executes on the thread this object started.
  virtual bool IsRunning();
  // Signals the exit event.
  virtual void RequestExit();
  // The body of the thread; its result is the thread's exit code.
  virtual uint32_t Run() = 0;
  // Waits up to `milliseconds` (INFINITE: no limit) for Run to end; true when it has
  // ended or never ran. A thread cannot wait for itself (false at once).
  virtual bool WaitForExit(uint32_t milliseconds);
  // The exit event's handle, for waits; null when it could not be created.
  virtual HANDLE GetExitEvent();

  // Starts Run on a new thread with the exit event reset, unless Run is executing; true
  // when a thread was started. `stackSize` and `flags` go to the platform's thread
  // creation (0: defaults); `threadId`, when given, receives the new thread's id.
  bool Create(uint32_t stackSize, uint32_t flags, uint32_t* threadId);

 private:
  static DWORD ThreadMain(void* self);

  HANDLE exitEvent_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
};

}  // namespace vnLib

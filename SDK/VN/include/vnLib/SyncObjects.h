// Kernel objects of the framework: security attributes for objects shared with the
// product's other processes, events and mutexes (named ones are shared by every process
// of the machine), and a wait on one handle. Each object wraps one handle, closed when
// the object is destroyed; one object is used by one thread at a time, while the kernel
// object behind it may be shared.
#pragma once

#include <cstdint>

#include "winplat/types.h"

namespace vnLib {

class CSecurityAttributes {
 public:
  // Builds the attributes for objects that the product's processes share; false when
  // they cannot be built.
  bool Create();
  // The attributes built by Create, null before.
  SECURITY_ATTRIBUTES* Get();

 private:
  SECURITY_ATTRIBUTES attributes_{};
  bool created_ = false;
};

class CEvent {
 public:
  CEvent() = default;
  ~CEvent();
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  // Creates an event, or opens the existing event of `name` (null: unnamed); an event
  // held before is closed first. True when a handle was obtained.
  bool Create(SECURITY_ATTRIBUTES* attributes, bool manualReset, bool initialState,
              const char16_t* name);
  // Opens the existing event of `name`; never creates one.
  bool Open(uint32_t access, bool inherit, const char16_t* name);
  // The handle, null when none is held.
  HANDLE GetHandle() const { return handle_; }
  // True while a handle is held.
  bool IsValid() const { return handle_ != nullptr; }
  // Signals the event.
  bool Set();
  // Puts the event into the non-signalled state.
  bool Reset();
  // Releases the threads waiting now and leaves the event non-signalled.
  bool Pulse();
  // Closes the handle; nothing when none is held.
  void Close();

 private:
  HANDLE handle_ = nullptr;
};

class CMutex {
 public:
  CMutex() = default;
  // Closes the mutex as Close does.
  virtual ~CMutex();
  CMutex(const CMutex&) = delete;
  CMutex& operator=(const CMutex&) = delete;

  // Creates a mutex without taking it, or opens the existing mutex of `name`; a mutex
  // held before is closed first. True when a handle was obtained.
  bool Create(SECURITY_ATTRIBUTES* attributes, const char16_t* name);
  // Opens the existing mutex of `name`; never creates one.
  bool Open(uint32_t access, bool inherit, const char16_t* name);
  // Takes the mutex within `milliseconds` (re-entrant per thread); false on time-out.
  // A mutex whose owner died is taken as well.
  virtual bool Lock(uint32_t milliseconds);
  // Releases one Lock of this thread.
  bool Unlock();
  // The handle, null when none is held.
  HANDLE GetHandle() const { return handle_; }
  // True while a handle is held.
  bool IsValid() const { return handle_ != nullptr; }
  // Releases every Lock still held through this object, then closes the handle.
  void Close();

 private:
  HANDLE handle_ = nullptr;
  uint32_t locks_ = 0;
};

class CHandleWait {
 public:
  // Waits up to `milliseconds` for `handle`: 0 when it is signalled, WAIT_TIMEOUT, or
  // WAIT_FAILED.
  static uint32_t Wait(HANDLE handle, uint32_t milliseconds);
};

}  // namespace vnLib

// CCriticalSection is the framework's re-entrant lock for object state that several
// threads touch; CScopedLock holds one for the rest of a scope unless released early.
// A lock may be used from any thread; a scoped lock belongs to the thread that made it.
#pragma once

#include <cstdint>

#include "vnLib/CoreOrdinals.h"
#include "winplat/types.h"

namespace vnLib {

class CCriticalSection {
 public:
  CCriticalSection();
  ~CCriticalSection();
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  // Takes the lock within `milliseconds` (INFINITE: waits as long as needed); re-entrant
  // on the thread that holds it. False when the time ran out.
  bool Lock(uint32_t milliseconds = INFINITE);
  // Releases one level of the lock held by this thread.
  void Unlock();

 private:
  core::Lock* lock_;
};

class CScopedLock {
 public:
  // Flag of the constructor: do not take the lock now.
  static constexpr uint32_t kDeferLock = 1;

  // Takes `lock` within `milliseconds` unless `flags` holds kDeferLock.
  explicit CScopedLock(CCriticalSection& lock, uint32_t milliseconds = INFINITE,
                       uint32_t flags = 0);
  // Releases the lock if this object holds it.
  ~CScopedLock();
  CScopedLock(const CScopedLock&) = delete;
  CScopedLock& operator=(const CScopedLock&) = delete;

  // Takes the lock again within `milliseconds`; true when held afterwards.
  bool Lock(uint32_t milliseconds = INFINITE);
  // Releases the lock early; nothing when it is not held.
  void Unlock();
  // True while this object holds the lock.
  bool IsLocked() const { return locked_; }

 private:
  CCriticalSection& lock_;
  bool locked_ = false;
};

}  // namespace vnLib

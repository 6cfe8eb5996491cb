#include "vnLib/CriticalSection.h"

#include "vnLib/CoreApi.h"

namespace vnLib {

CCriticalSection::CCriticalSection() : lock_(core::Api().LockCreate()) {}

CCriticalSection::~CCriticalSection() { core::Api().LockDestroy(lock_); }

bool CCriticalSection::Lock(uint32_t milliseconds) {
  return core::Api().LockEnter(lock_, milliseconds) != FALSE;
}

void CCriticalSection::Unlock() { core::Api().LockLeave(lock_); }

CScopedLock::CScopedLock(CCriticalSection& lock, uint32_t milliseconds, uint32_t flags)
    : lock_(lock) {
  if ((flags & kDeferLock) == 0) Lock(milliseconds);
}

CScopedLock::~CScopedLock() { Unlock(); }

bool CScopedLock::Lock(uint32_t milliseconds) {
  if (!locked_) locked_ = lock_.Lock(milliseconds);
  return locked_;
}

void CScopedLock::Unlock() {
  if (!locked_) return;
  lock_.Unlock();
  locked_ = false;
}

}  // namespace vnLib

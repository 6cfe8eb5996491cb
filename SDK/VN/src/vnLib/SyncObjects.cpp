#include "vnLib/SyncObjects.h"

#include "vnLib/CoreApi.h"

namespace vnLib {

bool CSecurityAttributes::Create() {
  created_ = core::Api().SecurityAttributesCreate(&attributes_) != FALSE;
  return created_;
}

SECURITY_ATTRIBUTES* CSecurityAttributes::Get() { return created_ ? &attributes_ : nullptr; }

CEvent::~CEvent() { Close(); }

bool CEvent::Create(SECURITY_ATTRIBUTES* attributes, bool manualReset, bool initialState,
                    const char16_t* name) {
  Close();
  handle_ = core::Api().EventCreate(attributes, manualReset ? TRUE : FALSE,
                                    initialState ? TRUE : FALSE, name);
  return IsValid();
}

bool CEvent::Open(uint32_t access, bool inherit, const char16_t* name) {
  Close();
  handle_ = core::Api().EventOpen(access, inherit ? TRUE : FALSE, name);
  return IsValid();
}

bool CEvent::Set() { return IsValid() && core::Api().EventSet(handle_) != FALSE; }

bool CEvent::Reset() { return IsValid() && core::Api().EventReset(handle_) != FALSE; }

bool CEvent::Pulse() { return IsValid() && core::Api().EventPulse(handle_) != FALSE; }

void CEvent::Close() {
  if (handle_ == nullptr) return;
  core::Api().HandleClose(handle_);
  handle_ = nullptr;
}

CMutex::~CMutex() { Close(); }

bool CMutex::Create(SECURITY_ATTRIBUTES* attributes, const char16_t* name) {
  Close();
  handle_ = core::Api().MutexCreate(attributes, FALSE, name);
  return IsValid();
}

bool CMutex::Open(uint32_t access, bool inherit, const char16_t* name) {
  Close();
  handle_ = core::Api().MutexOpen(access, inherit ? TRUE : FALSE, name);
  return IsValid();
}

bool CMutex::Lock(uint32_t milliseconds) {
  if (!IsValid()) return false;
  const DWORD waited = core::Api().HandleWait(handle_, milliseconds);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return false;
  ++locks_;
  return true;
}

bool CMutex::Unlock() {
  if (!IsValid() || locks_ == 0 || core::Api().MutexRelease(handle_) == FALSE) return false;
  --locks_;
  return true;
}

void CMutex::Close() {
  if (handle_ == nullptr) return;
  while (locks_ > 0 && Unlock()) {
  }
  locks_ = 0;
  core::Api().HandleClose(handle_);
  handle_ = nullptr;
}

uint32_t CHandleWait::Wait(HANDLE handle, uint32_t milliseconds) {
  return core::Api().HandleWait(handle, milliseconds);
}

}  // namespace vnLib

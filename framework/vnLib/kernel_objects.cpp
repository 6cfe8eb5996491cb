// Security attributes, events, mutexes, waits and handle operations over the platform.
#include "framework/vnLib/configuration.h"
#include "framework/vnLib/operations.h"
#include "winplat/files.h"
#include "winplat/handles.h"
#include "winplat/lasterror.h"
#include "winplat/sync.h"

namespace vnLib::core::impl {

BOOL SecurityAttributesCreate(SECURITY_ATTRIBUTES* attributes) noexcept {
  if (attributes == nullptr) return FALSE;
  if (!NoThrow(false, [] { return ConfigSwitchOn(u"SecurityAttributes"); })) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *attributes = SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  return TRUE;
}

HANDLE EventCreate(SECURITY_ATTRIBUTES* attributes, BOOL manualReset, BOOL initialState,
                   const char16_t* name) noexcept {
  return CreateEventW(attributes, manualReset, initialState, name);
}

HANDLE EventOpen(DWORD access, BOOL inherit, const char16_t* name) noexcept {
  return OpenEventW(access, inherit, name);
}

BOOL EventSet(HANDLE event) noexcept { return SetEvent(event); }

BOOL EventReset(HANDLE event) noexcept { return ResetEvent(event); }

BOOL EventPulse(HANDLE event) noexcept { return PulseEvent(event); }

HANDLE MutexCreate(SECURITY_ATTRIBUTES* attributes, BOOL initialOwner,
                   const char16_t* name) noexcept {
  return CreateMutexW(attributes, initialOwner, name);
}

HANDLE MutexOpen(DWORD access, BOOL inherit, const char16_t* name) noexcept {
  return OpenMutexW(access, inherit, name);
}

BOOL MutexRelease(HANDLE mutex) noexcept { return ReleaseMutex(mutex); }

DWORD HandleWait(HANDLE handle, DWORD milliseconds) noexcept {
  return WaitForSingleObject(handle, milliseconds);
}

BOOL HandleClose(HANDLE handle) noexcept { return CloseHandle(handle); }

BOOL FileWrite(HANDLE file, const void* data, DWORD bytes) noexcept {
  DWORD written = 0;
  return WriteFile(file, data, bytes, &written, nullptr) && written == bytes ? TRUE : FALSE;
}

}  // namespace vnLib::core::impl

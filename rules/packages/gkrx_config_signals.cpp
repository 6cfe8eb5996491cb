// The package manager's named objects: the announcement event "NewGKRXConfig", which
// another part of the product creates, and the mutex "LockGKRXConfig", which serialises
// replacing the rules file across the product's processes.

#include "frame/trace.h"
#include "rules/packages/gkrx_config.h"
#include "winplat/lasterror.h"
#include "winplat/sync.h"

VN_TRACE_UNIT(0xc4e01b7a, 0x9d26, 0x4f58, 0xbe, 0x73, 0x2a, 0x05, 0xf6, 0x81, 0xd9, 0x4c);

namespace rules {
namespace {

constexpr char16_t kConfigEventName[] = u"NewGKRXConfig";
constexpr char16_t kConfigLockName[] = u"LockGKRXConfig";
constexpr uint32_t kWaitSliceMs = 500;

// Waits one slice on the abort handle: true when the wait should go on. A handle that
// cannot be waited on ends the wait too, or a stop could never reach it.
bool KeepWaiting(HANDLE abort) {
  return vnLib::CHandleWait::Wait(abort, kWaitSliceMs) == WAIT_TIMEOUT;
}

}  // namespace

HRESULT GKRXConfig::Init() {
  if (!configEvent_.Open(SYNCHRONIZE | EVENT_MODIFY_STATE, false, kConfigEventName)) {
    VN_TRACE_ERROR(10, "GKRXConfig::Init: cannot open the event", GetLastError());
    return E_FAIL;
  }
  Configuration* made = nullptr;
  if (CreateConfiguration(&made) != S_OK) {
    VN_TRACE_ERROR(11, "GKRXConfig::Init: out of memory");
    return E_OUTOFMEMORY;
  }
  configuration_.Assign(made);
  made->Release();
  return S_OK;
}

void GKRXConfig::Pulse() {
  configEvent_.Set();
  configEvent_.Reset();
}

bool GKRXConfig::Lock(HANDLE abort, bool take) {
  if (take) return TakeLock(abort);
  configLock_.Unlock();
  configLock_.Close();
  return true;
}

bool GKRXConfig::TakeLock(HANDLE abort) {
  vnLib::CSecurityAttributes attributes;
  if (!attributes.Create()) {
    VN_TRACE_ERROR(12, "GKRXConfig::Lock: no security attributes", GetLastError());
    return false;
  }
  while (!configLock_.Create(attributes.Get(), kConfigLockName)) {
    if (!KeepWaiting(abort)) {
      VN_TRACE_ERROR(13, "GKRXConfig::Lock: given up creating the mutex", GetLastError());
      return false;
    }
  }
  while (!configLock_.Lock(kWaitSliceMs)) {
    if (!KeepWaiting(abort)) {
      VN_TRACE_ERROR(14, "GKRXConfig::Lock: given up waiting for the mutex");
      configLock_.Close();
      return false;
    }
  }
  return true;
}

}  // namespace rules

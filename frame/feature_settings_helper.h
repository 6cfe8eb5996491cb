// CFeatureSettingsHelper is the process-wide singleton through which the module writes
// DWORD values of the machine-wide settings store (the statistics of the definitions
// run), and which offers the wait for the settings service. Each caller takes the
// instance with GetInstance, uses it and releases it; a new instance, with a new attempt
// to reach the settings manager, is made whenever no caller holds one. GetInstance and
// the reference counting are guarded by the singleton lock; PutDword and
// WaitForSettingsManager take no lock and may run on any thread.
#pragma once

#include <cstdint>

#include "frame/ref_ptr.h"
#include "frame/settings_manager_helper.h"
#include "frame/singleton_base.h"
#include "vnSettings/ISettingsManager.h"
#include "winplat/types.h"

class CFeatureSettingsHelper : public ITalBaseSingletonImpl<CFeatureSettingsHelper> {
 public:
  // The instance with one reference for the caller, made (and initialised) when there is
  // none; null when it cannot be made or its Init fails (the settings service not
  // running, for one).
  static CFeatureSettingsHelper* GetInstance();

  // Stores `value` as `name` of `key`, creating a missing key. E_INVALIDARG for a null key
  // or name; E_FAIL when the instance has no settings manager or a step fails.
  HRESULT PutDword(const char16_t* key, const char16_t* name, uint32_t value);

  // Waits in 500 ms steps until the settings service runs: true then. False at once for
  // a null or invalid handle, and as soon as `stopEvent` is set or the wait fails.
  static bool WaitForSettingsManager(HANDLE stopEvent);

  // The singleton lock (ITalBaseSingletonImpl), built when the module loads.
  static vnLib::CCriticalSection& SingletonLock();
  // Traces the instance's end (ITalBaseSingletonImpl).
  void TraceInstanceCleared();

 protected:
  ~CFeatureSettingsHelper() override;

 private:
  CFeatureSettingsHelper() = default;

  // Init: creates the settings manager and keeps its ISettingsManager6. VN_OK; 1
  // (S_FALSE) when the manager came without that interface, which leaves the instance
  // without a manager; or the creation's failure.
  VNRESULT PostConstruct() override;
  // Releases the settings manager before the instance is deleted.
  void PreDestroy() override;

  // Declared first so that vnSet.dll is freed only after the manager is released.
  vnSettings::CSettingsManagerHelper managerHelper_;
  CRefPtr<vnSettings::ISettingsManager6> settingsManager_;
};

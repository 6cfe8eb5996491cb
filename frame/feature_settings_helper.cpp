/*
 * Keeps one shared instance that writes DWORD values through a settings manager. GetInstance
 * creates and initialises it under the singleton lock, so a second caller waits until
 * PostConstruct has finished. PutDword then fetches the settings of a key, changes one value and
 * puts them back. WaitForSettingsManager needs no instance, so it can run before the first
 * GetInstance.
 */
#include "frame/feature_settings_helper.h"

#include <new>

#include "frame/process_statics.h"
#include "frame/trace.h"
#include "vnLib/SyncObjects.h"

// {5A93F0C2-7E14-4B68-9D3A-E2C6805B17F9}
VN_TRACE_UNIT(0x5A93F0C2, 0x7E14, 0x4B68, 0x9D, 0x3A, 0xE2, 0xC6, 0x80, 0x5B, 0x17, 0xF9)

namespace {

// The wait between two looks at the settings service.
constexpr uint32_t kPollMilliseconds = 500;

}  // namespace

vnLib::CCriticalSection& CFeatureSettingsHelper::SingletonLock() {
  return vnTal::FeatureSettingsLock();
}

void CFeatureSettingsHelper::TraceInstanceCleared() { VN_TRACE_INFO(16); }

CFeatureSettingsHelper* CFeatureSettingsHelper::GetInstance() {
  vnLib::CScopedLock hold(SingletonLock());
  const bool made = instance_ == nullptr;
  if (made) {
    VN_TRACE_INFO(11);
    instance_ = new (std::nothrow) CFeatureSettingsHelper;
    if (instance_ == nullptr) return nullptr;
  }
  // Taken before PostConstruct, so on failure the Release below drops the count to zero and the
  // function returns null.
  instance_->AddRef();
  if (made) {
    const VNRESULT initialised = instance_->PostConstruct();
    if (initialised < 0) {
      VN_TRACE_ERROR(12, initialised);
      instance_->Release();  // the last reference: clears instance_
    }
  }
  return instance_;
}

VNRESULT CFeatureSettingsHelper::PostConstruct() {
  VN_TRACE_INFO(18);
  CRefPtr<vnSettings::ISettingsManager> manager;
  const VNRESULT created = managerHelper_.Create(manager.Receive());
  if (created < 0) {
    VN_TRACE_ERROR(13, created);
    return created;
  }
  if (!manager) {
    VN_TRACE_ERROR(13, created);
    // S_FALSE is 1, not negative, so GetInstance keeps this instance and hands it out; its
    // PutDword then returns E_FAIL because settingsManager_ is null.
    return S_FALSE;
  }
  const VNRESULT answered =
      manager->QueryInterface(&vnSettings::IID_SettingsManager6, settingsManager_.ReceiveAny());
  if (answered < 0 || !settingsManager_) {
    VN_TRACE_ERROR(14, answered);
    return S_FALSE;
  }
  return VN_OK;
}

void CFeatureSettingsHelper::PreDestroy() {
  VN_TRACE_INFO(15);
  settingsManager_.Release();
}

CFeatureSettingsHelper::~CFeatureSettingsHelper() { VN_TRACE_INFO(17); }

HRESULT CFeatureSettingsHelper::PutDword(const char16_t* key, const char16_t* name,
                                         uint32_t value) {
  if (key == nullptr || name == nullptr) return E_INVALIDARG;
  if (!settingsManager_) return E_FAIL;
  CRefPtr<vnSettings::ISettings> settings;
  VNRESULT result = settingsManager_->GetSettings(key, settings.Receive());
  // Only a missing key leads to creation; any other failure keeps its code and ends at the check
  // below.
  if (result == VN_E_SETTINGS_NOT_FOUND) {
    result = settingsManager_->CreateSettings(key, settings.Receive());
  }
  // A success without a settings object is a failure too.
  if (result < 0 || !settings) {
    VN_TRACE_ERROR(19, result);
    return E_FAIL;
  }
  result = settings->PutDword(name, value);
  if (result < 0) {
    VN_TRACE_ERROR(20, value, result);
    return E_FAIL;
  }
  // The value set above is handed back to the manager here; a failure up to this point returns
  // without this call.
  result = settingsManager_->PutSettings(settings.Get(), 1);
  if (result < 0) {
    VN_TRACE_ERROR(21, result);
    return E_FAIL;
  }
  return S_OK;
}

bool CFeatureSettingsHelper::WaitForSettingsManager(HANDLE stopEvent) {
  if (stopEvent == nullptr || stopEvent == INVALID_HANDLE_VALUE) {
    VN_TRACE_ERROR(22);
    return false;
  }
  for (;;) {
    // Looked at before the first wait, so a running service gives true even if stopEvent is
    // already set.
    if (vnSettings::CSettingsManagerHelper::IsSettingsManagerRunning()) {
      VN_TRACE_INFO(23);
      return true;
    }
    VN_TRACE_INFO(24);
    const uint32_t waited = vnLib::CHandleWait::Wait(stopEvent, kPollMilliseconds);
    // Only a timeout leads to another look; a set event ends the wait without sitting out the 500
    // ms.
    if (waited != WAIT_TIMEOUT) {
      VN_TRACE_WARNING(25, waited);
      VN_TRACE_WARNING(26);
      return false;
    }
  }
}

#include "framework/host/core/settings_service.h"

#include "winplat/handles.h"
#include "winplat/sync.h"

namespace vnhost {

SettingsService::SettingsService() : mutex_(CreateMutexW(nullptr, FALSE, u"vnSetMgr_Running")) {}

SettingsService::~SettingsService() {
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

}  // namespace vnhost

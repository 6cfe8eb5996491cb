// SettingsService is the host's settings service: while an instance lives, the named
// mutex "vnSetMgr_Running" exists, which tells every process of the machine root that the
// settings manager may be used. Made and destroyed by one thread.
#pragma once

#include "winplat/types.h"

namespace vnhost {

class SettingsService {
 public:
  // Starts the service (creates or opens the mutex).
  SettingsService();
  // Stops it; the name lives on while another process holds it.
  ~SettingsService();
  SettingsService(const SettingsService&) = delete;
  SettingsService& operator=(const SettingsService&) = delete;

  // True when the mutex is held.
  bool IsRunning() const { return mutex_ != nullptr; }

 private:
  HANDLE mutex_;
};

}  // namespace vnhost

// vnTal::CDelayLoader binds the framework core module vnLib.dll while the module's
// statics are built. Several framework installations may live side by side, each in a
// silo: an isolate.ini in this module's folder or one above it names the silo and the
// registry root of the isolation settings, and HKEY_LOCAL_MACHINE\<hive>\<silo>\Vennel
// "VNRoot" names the folder to load vnLib.dll from. Without all of that the ordinary
// search is used. A failure to bind fails the loading of the module; the core module then
// stays loaded until the process ends. One static instance, built and destroyed on the
// loading thread; the hooks and the found silo and hive are module-wide.
#pragma once

#include <string_view>

#include "frame/delay_load.h"

namespace vnTal {

class CDelayLoader {
 public:
  // Installs the hooks, binds the core module and, when a hive and a silo were found,
  // tells it the isolation key "<hive>\<silo>".
  CDelayLoader();
  // Puts back the hooks installed before.
  virtual ~CDelayLoader();
  CDelayLoader(const CDelayLoader&) = delete;
  CDelayLoader& operator=(const CDelayLoader&) = delete;

  // True when the core module was loaded and bound.
  bool IsBound() const { return bound_; }

  // The notification hook: for the load of vnLib.dll, the module from the "VNRoot"
  // folder when isolate.ini, the silo, the hive and an absolute "VNRoot" are all there;
  // null otherwise (the ordinary search follows).
  static HMODULE NotifyHook(uint32_t notification, DelayLoadInfo* info);
  // The failure hook: null always, the module supplies no substitute.
  static HMODULE FailureHook(uint32_t notification, DelayLoadInfo* info);

  // Reads the silo of isolate.ini into the module's silo buffer: 0, or the Win32 error
  // (2: no isolate.ini, 122: too long, 13: not a valid silo).
  static DWORD GetSilo();
  // True for a silo of the form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hexadecimal
  // digits of either case).
  static bool IsValidSilo(std::u16string_view silo);
  // Reads the registry hive of isolate.ini (default "Software\Taldric\Isolation") into
  // the module's hive buffer: 0, or the Win32 error (2, 122, 1359; 13 when the hive was
  // dropped because its key failed to open for a reason other than 2 or 5).
  static DWORD GetRegistryHive();
  // Reads "VNRoot" of HKEY_LOCAL_MACHINE\<hive>\<silo>\Vennel as narrow text into `root`
  // of 260 bytes; true when it is a REG_SZ value ending within them.
  static bool GetFrameworkRoot(char* root);

 private:
  // NotifyHook's work for `dllName`; may run out of memory.
  static HMODULE LoadFromFrameworkRoot(const char* dllName);

  DelayLoadHooks previous_;
  bool bound_;
};

}  // namespace vnTal

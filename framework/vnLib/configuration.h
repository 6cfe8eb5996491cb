// The core module's configuration of the current machine root, read from
// "<root>/framework/vnLib.conf" on every use so that a change (or another machine root)
// applies at once. Lines are "name = value"; names are matched without regard to case;
// lines starting with '#' and unknown names are ignored. Any thread may call.
//
// Names and defaults (a relative folder lies under the machine root):
//   INSTALLDIR = install              %INSTALLDIR%
//   APPDATA = appdata                 %APPDATA%
//   QTADataDir = data                 %QTADataDir%
//   WEBPROTECTIONDEFS = defs          %WEBPROTECTIONDEFS%
//   INSTALLCACHEDIR = installcache/00000000/cache   %INSTALLCACHEDIR% (its parent folder's
//                                     name is the edition identifier)
//   MUIDIR = install/mui              %MUIDIR%
//   FrameworkDirectory                the folder of vnLib.dll when not set
//   SharedDirectory = shared          empty: no shared folder
//   RegistryRoot = SOFTWARE\Taldric\QTA   under HKEY_LOCAL_MACHINE; empty: none
//   SiloId                            the silo when no isolation key was set; default none
//   VistaOrLater = 1                  0: the system counts as older than Windows Vista
//   SecurityAttributes = 1            0: shared-object security attributes fail
//   ManagedLoader = 1                 0: no managed loader is offered
//   Threads = 1                       0: creating a thread fails (1450)
//   RegistryWriteFailure              a value name whose writes through registry keys
//                                     fail (test switch); default none
//   ValueArrayFailure                 a value-array operation that fails (test switch):
//                                     "CreateArrayObject" (no new array is made), "SetObject
//                                     N" (storing an object as element N of any array), or
//                                     "SetObject N array" (only storing a value array
//                                     there); default none
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vnLib::core::impl {

// The value of `name` as configured now, or its default; nothing when it has neither.
std::optional<std::u16string> ConfigValue(std::u16string_view name);

// The folder of `name`: the configured value or default, made absolute under the
// machine root when relative; nothing when it is not configured or set empty.
std::optional<std::u16string> ConfigFolder(std::u16string_view name);

// A switch that is on unless configured as "0".
bool ConfigSwitchOn(std::u16string_view name);

}  // namespace vnLib::core::impl

// Switches of the framework stand-ins in the current machine root, for tests: the core
// module's configuration ("<root>/framework/vnLib.conf": folders of the path macros,
// registry root, silo, and the VistaOrLater, SecurityAttributes, ManagedLoader and
// ValueArrayFailure switches) and the settings manager's failure switches
// ("<root>/framework/vnSet.faults").
// Both are read at every use, so a change applies at once. Use from the test's thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "winplat/format.h"
#include "winplat/machine.h"

namespace vntest {

// Sets `name` = `value` in the core module's configuration; a later setting of the same
// name wins.
inline void ConfigureCoreModule(std::string_view name, std::string_view value) {
  std::ofstream(winplat::MachineFolder("framework") / "vnLib.conf", std::ios::app)
      << name << " = " << value << '\n';
}

// Makes the settings manager's `operation` answer `result` for `key` and value `name`
// ("*" matches any) until ClearSettingsFailures.
inline void SwitchSettingsFailure(std::string_view operation, std::string_view key,
                                  std::string_view name, uint32_t result) {
  std::ofstream(winplat::MachineFolder("framework") / "vnSet.faults", std::ios::app)
      << operation << '\t' << key << '\t' << name << '\t' << winplat::FormatA("0x%08X", result)
      << '\n';
}

// Turns every failure switch of the settings manager off.
inline void ClearSettingsFailures() {
  std::error_code ignored;
  std::filesystem::remove(winplat::MachinePath("framework/vnSet.faults"), ignored);
}

}  // namespace vntest

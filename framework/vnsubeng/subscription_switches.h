// Switches of the stand-in subscription engine, in "<root>/framework/vnsubeng.conf": one
// "name = value" per line, the last line of a name winning. "Create" makes the object's
// creation fail with that VNRESULT; "GetGuid" makes GetGuid answer that HRESULT without
// a GUID; "Guid" sets the GUID it answers ({00000000-0000-0000-0000-000000000000}: no
// subscription). Read at every use, so a change applies at once. Any thread may call.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "winplat/machine.h"

namespace vnsubeng {

// The GUID the engine answers unless switched.
inline constexpr char16_t kDefaultGuidText[] = u"{6B29FC40-CA47-1067-B31D-00DD010662DA}";

// The value last set for `name`, or nothing.
inline std::optional<std::string> Switch(std::string_view name) {
  std::ifstream file(winplat::MachinePath("framework/vnsubeng.conf"));
  std::optional<std::string> value;
  for (std::string line; std::getline(file, line);) {
    const size_t equals = line.find(" = ");
    if (equals != std::string::npos && std::string_view(line).substr(0, equals) == name) {
      value = line.substr(equals + 3);
    }
  }
  return value;
}

// The switched result of `name` as a 32-bit code, or nothing.
inline std::optional<int32_t> SwitchedResult(std::string_view name) {
  const std::optional<std::string> value = Switch(name);
  if (!value) return std::nullopt;
  return static_cast<int32_t>(std::strtoul(value->c_str(), nullptr, 0));
}

// Sets `name` = `value`.
inline void SetSwitch(std::string_view name, std::string_view value) {
  std::ofstream(winplat::MachineFolder("framework") / "vnsubeng.conf", std::ios::app)
      << name << " = " << value << '\n';
}

// Turns every switch off.
inline void ClearSwitches() {
  std::error_code ignored;
  std::filesystem::remove(winplat::MachinePath("framework/vnsubeng.conf"), ignored);
}

}  // namespace vnsubeng

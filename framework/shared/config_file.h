// The configuration and switch files of the framework stand-ins: text files under the
// machine root with one "name = value" per line, read at every use so that a change (or
// another machine root) applies at once. Names are matched without regard to case, the
// last line naming a value wins, and lines starting with '#' or without '=' are ignored.
// Any thread may call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vnframework {

// The value that the file `relative` (to the machine root) gives `name`, trimmed of
// blanks; nothing when the file is missing or names no such value.
std::optional<std::u16string> ConfigFileValue(const std::filesystem::path& relative,
                                              std::u16string_view name);

// The result that the switch "Fail.<call>" of the file `relative` gives (a number in C
// notation), or nothing when the switch is missing or empty.
std::optional<int32_t> SwitchedFailure(const std::filesystem::path& relative,
                                       std::u16string_view call);

}  // namespace vnframework

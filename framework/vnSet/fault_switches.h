// Failure switches of the settings manager for tests, read from
// "<root>/framework/vnSet.faults" at every operation. Each line names an operation, a key,
// a value name and the result the operation then answers instead of working, separated
// by tabs; "*" matches anything, keys and names match without regard to case, '#' starts
// a comment. For example "GetString\tDynamic\QTA\Settings\Toolbar\t*\t0x8001FFFF".
// Operations are those of the manager, settings and enumerator interfaces by name (slot 6
// counts as GetSettings, both PutSettings forms as PutSettings); for CreateUser and
// FindUser the key is the user name, and operations without a value name see "". Any
// thread may call.
#pragma once

#include <string_view>

#include "VnResult.h"

namespace vnset {

// The result switched on for `operation` on `key` and `name`, or VN_OK when none is;
// VN_E_OUTOFMEMORY when the switches cannot be read for want of memory.
VNRESULT SwitchedFailure(std::u16string_view operation, std::u16string_view key,
                         std::u16string_view name) noexcept;

}  // namespace vnset

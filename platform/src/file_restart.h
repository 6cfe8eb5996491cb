// Moves and deletions to run at the machine's next start (MoveFileExW with
// MOVEFILE_DELAY_UNTIL_REBOOT), recorded in the registry as Windows records them. Any
// thread may call.
#pragma once

#include <string_view>

#include "winplat/types.h"

namespace winplat {

// Appends the pair "\??\<from>", "\??\<to>" (an empty string when to is empty: delete)
// to HKEY_LOCAL_MACHINE "SYSTEM\CurrentControlSet\Control\Session Manager" value
// "PendingFileRenameOperations" (REG_MULTI_SZ), paths made absolute. 0, 87 for an empty
// from, or the registry's error.
DWORD ScheduleMoveAtRestart(std::u16string_view from, std::u16string_view to);

}  // namespace winplat

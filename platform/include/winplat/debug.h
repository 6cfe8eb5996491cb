// Debugger messages: OutputDebugStringW writes each message as a line to standard error
// and keeps it in an in-process capture that tests read. Any thread may call.
#pragma once

#include <string>
#include <vector>

#include "winplat/api.h"
#include "winplat/types.h"

// Sends a message to the debugger (standard error and the capture).
WINPLAT_API void OutputDebugStringW(const WCHAR* message);

namespace winplat {

// The messages sent so far, oldest first.
WINPLAT_API std::vector<std::u16string> DebugMessages();

// Empties the capture.
WINPLAT_API void ClearDebugMessages();

}  // namespace winplat

// The process environment as Win32 reads it: names match without regard to case, values
// are UTF-16. Any thread may call while no thread changes the environment.
#pragma once

#include "winplat/api.h"
#include "winplat/types.h"

// Writes the value of variable name with its terminator into buffer of size characters
// and returns its length; when it does not fit, returns the size needed (terminator
// included). 0 with 203 when the variable is not set.
WINPLAT_API DWORD GetEnvironmentVariableW(const WCHAR* name, WCHAR* buffer, DWORD size);

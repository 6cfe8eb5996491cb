// The calling thread's last Win32 error code, as every call of this library sets it on
// failure (and some on success). Each thread has its own value; any thread may call.
#pragma once

#include "winplat/api.h"
#include "winplat/types.h"

// Returns the calling thread's last error code.
WINPLAT_API DWORD GetLastError();

// Sets the calling thread's last error code.
WINPLAT_API void SetLastError(DWORD code);

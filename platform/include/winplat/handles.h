// Closing the handles this library hands out: kernel objects (events, mutexes,
// threads), files and searches. Any thread may call.
#pragma once

#include "winplat/api.h"
#include "winplat/types.h"

// Closes a handle; FALSE with last error 6 for a handle that is not open.
WINPLAT_API BOOL CloseHandle(HANDLE handle);

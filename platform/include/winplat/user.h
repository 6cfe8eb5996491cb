// The name of the user the process runs as (its effective uid), as GetUserNameW reports
// the logged-on user on Windows. Any thread may call.
#pragma once

#include "winplat/api.h"
#include "winplat/types.h"

// Writes the user's name with its terminator into buffer of *size characters and sets
// *size to the characters written, terminator included. A null or short buffer fails
// with 122 and *size = the characters needed. A uid without an account entry is named
// by its number.
WINPLAT_API BOOL GetUserNameW(WCHAR* buffer, DWORD* size);

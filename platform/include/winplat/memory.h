// Global memory blocks, as the calls that hand out caller-owned memory (for example
// WinHttpGetProxyForUrl) allocate them. Any thread may call.
#pragma once

#include <cstddef>

#include "winplat/api.h"
#include "winplat/types.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_ZEROINIT = 0x0040;

// A block of `bytes` bytes (zeroed with GMEM_ZEROINIT), or null with last error 8.
WINPLAT_API void* GlobalAlloc(UINT flags, size_t bytes);
// Frees a block (null is allowed); returns null.
WINPLAT_API void* GlobalFree(void* block);

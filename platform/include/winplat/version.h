// File version information, as version.dll reports it. The version resource of a resource
// module (RT_VERSION 1) is UTF-8 text of "Key=Value" lines; the line "Translation" holds
// the language and code page pairs in hex ("0409 04B0", several separated by commas;
// "0409 04B0" when absent), every other line a string of the StringFileInfo of each
// listed pair. GetFileVersionInfoW lays that out as a block that VerQueryValueW reads.
// Any thread may call.
#pragma once

#include "winplat/api.h"
#include "winplat/types.h"

// The bytes of the version block of `path`; 0 with 1813 when the file has no version
// resource, 13 when the resource is malformed, or the error of loading the file. *handle
// is set to 0.
WINPLAT_API DWORD GetFileVersionInfoSizeW(const WCHAR* path, DWORD* handle);

// Writes the version block of `path` into data of `size` bytes (at least the size that
// GetFileVersionInfoSizeW gave, else 122).
WINPLAT_API BOOL GetFileVersionInfoW(const WCHAR* path, DWORD handle, DWORD size, void* data);

// Finds a value of a block: "\VarFileInfo\Translation" gives the pairs (two WORDs each,
// *length in bytes); "\StringFileInfo\<language><code page>\<key>" (eight hex digits,
// any case) the string of a listed pair, terminated (*length in characters with the
// terminator). FALSE for anything else.
WINPLAT_API BOOL VerQueryValueW(const void* block, const WCHAR* subBlock, void** value,
                                UINT* length);

// Resources of data modules. A resource module is a zip container (built by tools/mkres)
// whose entries are named "<type>/<name>", each part either "#<number>" or an upper-case
// name; string tables are RT_STRING blocks of sixteen length-prefixed UTF-16 strings, and
// the version information is the RT_VERSION resource 1 (see winplat/version.h).
// LoadLibraryExW with LOAD_LIBRARY_AS_DATAFILE maps such a container, or any other
// regular file, as a data module; the resource calls below read its resources. A data
// module's resources are read once, when it is loaded, and stay at the same address until
// it is freed. ELF modules have no resources. Any thread may call.
#pragma once

#include <cstdint>

#include "winplat/api.h"
#include "winplat/types.h"

using LONG_PTR = intptr_t;

// A found resource and its loaded data (both stay valid while the module is loaded).
struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

// A resource name or type given by number is passed as a pointer value below 0x10000.
inline bool IS_INTRESOURCE(const WCHAR* name) {
  return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}
inline WCHAR* MAKEINTRESOURCEW(uint16_t number) {
  return reinterpret_cast<WCHAR*>(static_cast<uintptr_t>(number));
}

// The system's resource types.
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_FONTDIR MAKEINTRESOURCEW(7)
#define RT_FONT MAKEINTRESOURCEW(8)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEW(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_DLGINCLUDE MAKEINTRESOURCEW(17)
#define RT_PLUGPLAY MAKEINTRESOURCEW(19)
#define RT_VXD MAKEINTRESOURCEW(20)
#define RT_ANICURSOR MAKEINTRESOURCEW(21)
#define RT_ANIICON MAKEINTRESOURCEW(22)
#define RT_HTML MAKEINTRESOURCEW(23)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

// Flags of LoadLibraryExW. DONT_RESOLVE_DLL_REFERENCES loads an ELF module without
// running its entry point and maps any other file as a data module;
// LOAD_LIBRARY_AS_DATAFILE maps every file as a data module.
constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x1;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x2;

constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
constexpr DWORD ERROR_RESOURCE_ENUM_USER_STOP = 15106;

using ENUMRESTYPEPROCW = BOOL (*)(HMODULE module, WCHAR* type, LONG_PTR parameter);
using ENUMRESNAMEPROCW = BOOL (*)(HMODULE module, const WCHAR* type, WCHAR* name,
                                  LONG_PTR parameter);

// The resource `name` of `type`; names and types given as text are compared without
// regard to case, and "#<number>" stands for the number. Null with 1813 when the module
// has no resource of the type, 1814 when the type has no such name, 1812 for a module
// without resources, 6 for an unknown module.
WINPLAT_API HRSRC FindResourceW(HMODULE module, const WCHAR* name, const WCHAR* type);

// The data of a found resource; null with 6 when `resource` is not one of the module's.
WINPLAT_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);

// The address of loaded resource data (the data itself).
WINPLAT_API void* LockResource(HGLOBAL data);

// The size in bytes of a found resource; 0 with 6 when it is not one of the module's.
WINPLAT_API DWORD SizeofResource(HMODULE module, HRSRC resource);

// Copies string `id` of the module's string table into buffer of `size` characters, cut
// to size - 1 characters and terminated; returns the characters copied. With size 0,
// *(const WCHAR**)buffer receives the string's address inside the resource (not
// terminated) and the result is its length. 0 for a missing or empty string.
WINPLAT_API int LoadStringW(HMODULE module, UINT id, WCHAR* buffer, int size);

// Calls `callback` for each resource type of the module: types given by text first (in
// ascending order of their upper-case text), then those given by number (ascending).
// FALSE with 1812 for a module without resources, 15106 when the callback stopped.
WINPLAT_API BOOL EnumResourceTypesW(HMODULE module, ENUMRESTYPEPROCW callback,
                                    LONG_PTR parameter);

// Calls `callback` for each name of `type` in the order of EnumResourceTypesW; FALSE with
// 1813 when the module has no resource of the type, 15106 when the callback stopped.
WINPLAT_API BOOL EnumResourceNamesW(HMODULE module, const WCHAR* type, ENUMRESNAMEPROCW callback,
                                    LONG_PTR parameter);

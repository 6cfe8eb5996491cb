// Loading ELF modules (".dll" files) as Windows loads DLLs. An HMODULE is the module's
// base address (dladdr's dli_fbase), so a module finds its own handle from any address
// inside it. After dlopen, LoadLibraryExW calls the module's exported
// "DllEntryPoint"(module, DLL_PROCESS_ATTACH, nullptr) when the module is first loaded
// through this library; FALSE fails the load with 1114 and unloads the module. The last
// FreeLibrary calls it with DLL_PROCESS_DETACH before dlclose. Any thread may call; loads
// and unloads are serialised, and an entry point may load further modules.
#pragma once

#include "winplat/api.h"
#include "winplat/types.h"

using FARPROC = void (*)();

// Signature and exported name of a module's entry point.
using DllEntryPointProc = BOOL (*)(HMODULE module, DWORD reason, void* reserved);
constexpr char kDllEntryPointName[] = "DllEntryPoint";

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// Accepted for compatibility: a module's own dependencies are found through its RUNPATH
// ($ORIGIN), which is what this flag asks for on Windows.
constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x8;

constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x1;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;

// Loads a module by path. A name containing '/' is used as given. A bare name is
// searched in the calling module's folder, then the executable's folder, then the
// system's library path (never the current folder). Fails with 126 when the module
// cannot be found or mapped, 1114 when its entry point refuses the attach. The flags
// DONT_RESOLVE_DLL_REFERENCES and LOAD_LIBRARY_AS_DATAFILE (winplat/resources.h) load
// without running the entry point, and map data modules; such a load fails with 2 when
// the file is missing.
WINPLAT_API HMODULE LoadLibraryExW(const WCHAR* path, HANDLE reserved, DWORD flags);

// LoadLibraryExW without flags.
WINPLAT_API HMODULE LoadLibraryW(const WCHAR* path);

// LoadLibraryExW with a UTF-8 path.
WINPLAT_API HMODULE LoadLibraryExA(const char* path, HANDLE reserved, DWORD flags);

// An exported function of the module itself (not of its dependencies); null with 127
// when it has none of that name.
WINPLAT_API FARPROC GetProcAddress(HMODULE module, const char* name);

// Drops one reference; the last one detaches and unmaps the module.
WINPLAT_API BOOL FreeLibrary(HMODULE module);

// The module's full path (symbolic links resolved); null module: the executable. Returns
// the length; a path that does not fit is cut to size - 1 characters and the call returns
// size with last error 122. 0 with 126 for an unknown module.
WINPLAT_API DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size);

// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, name is an address inside a module.
// Without UNCHANGED_REFCOUNT the module gains a reference that FreeLibrary drops.
WINPLAT_API BOOL GetModuleHandleExW(DWORD flags, const WCHAR* name, HMODULE* module);

// Thread notifications do not exist here; always TRUE.
WINPLAT_API BOOL DisableThreadLibraryCalls(HMODULE module);

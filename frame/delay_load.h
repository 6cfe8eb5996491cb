// The module's delay loading of the framework core module vnLib.dll, in the manner of the
// linker's delay-load helper: the module has no load-time dependency on it, and
// BindCoreModuleImports loads it and binds every operation the module imports at once.
// A notification hook may supply the module itself before the ordinary search is made,
// and a failure hook may supply one when that fails. Runs once, while the module's
// statics are built, on the loading thread.
#pragma once

#include <cstdint>

#include "winplat/types.h"

namespace vnTal {

// Notifications of the hooks, numbered as the linker's helper numbers them.
inline constexpr uint32_t kDliStartProcessing = 0;
inline constexpr uint32_t kDliNotePreLoadLibrary = 1;
inline constexpr uint32_t kDliFailLoadLibrary = 3;
inline constexpr uint32_t kDliFailGetProc = 4;
inline constexpr uint32_t kDliNoteEndProcessing = 5;

// The name of the delay-loaded core module.
inline constexpr char kCoreModuleName[] = "vnLib.dll";

// What a hook is told: the module's name, the module once loaded, the error of a failure.
struct DelayLoadInfo {
  const char* dllName;
  HMODULE module;
  DWORD lastError;
};

// A hook's answer is a loaded module to use, or null to go on as usual.
using DelayLoadHook = HMODULE (*)(uint32_t notification, DelayLoadInfo* info);

struct DelayLoadHooks {
  DelayLoadHook notify = nullptr;
  DelayLoadHook failure = nullptr;
};

// Installs `hooks`; returns the hooks installed before.
DelayLoadHooks InstallDelayLoadHooks(DelayLoadHooks hooks);

// Loads vnLib.dll (the notification hook's module, else by the ordinary search: this
// module's folder, then the executable's, then the system's; else the failure hook's) and
// binds every operation of it at once. False, with the module freed, when none loads or
// one lacks an operation.
bool BindCoreModuleImports();

}  // namespace vnTal

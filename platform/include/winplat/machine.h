// The machine root: the one folder that holds all state of a stand-in machine (registry,
// settings, named objects, the folders behind the path macros, temp files). It is the
// folder set by SetMachineRoot (vnhost's --machine, the test fixture), else the
// environment variable VN_MACHINE_ROOT, else ./machine, made absolute when first used.
// Services that keep state under the root re-open it when MachineRootGeneration changes.
// Any thread may call.
#pragma once

#include <cstdint>
#include <filesystem>

#include "winplat/api.h"

namespace winplat {

// Folder of named kernel objects and IPC sockets, relative to the root.
constexpr char kRuntimeFolder[] = "runtime";
// Folder that GetTempPathW reports, relative to the root.
constexpr char kTempFolder[] = "temp";

// The absolute machine root (not created by this call).
WINPLAT_API std::filesystem::path MachineRoot();

// Makes path (made absolute) the machine root of this process and raises the generation.
WINPLAT_API void SetMachineRoot(const std::filesystem::path& path);

// A number that changes whenever SetMachineRoot is called.
WINPLAT_API uint64_t MachineRootGeneration();

// root / relative, without touching the file system.
WINPLAT_API std::filesystem::path MachinePath(const std::filesystem::path& relative);

// root / relative, created with its parents when missing; empty on failure.
WINPLAT_API std::filesystem::path MachineFolder(const std::filesystem::path& relative);

// Points the environment variables TEMP and TMP at the root's temp folder (created when
// missing), as a Windows session sets them; false when the folder cannot be made. It
// changes the process environment: call it while no other thread reads the environment.
WINPLAT_API bool SetTempVariables();

}  // namespace winplat

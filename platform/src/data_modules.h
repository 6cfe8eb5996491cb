// Data modules: files that LoadLibraryExW maps as data. A data module's handle is the
// address of its record with the low bit set (as the system marks data-file handles), so
// it never equals the base address of an ELF module. Any thread may call.
#pragma once

#include <memory>
#include <string>

#include "resource_container.h"
#include "winplat/types.h"

namespace winplat::internal {

struct DataModule {
  std::string path;
  // The resources of a resource container; null for any other file.
  std::unique_ptr<ResourceContainer> resources;
};

// True when `module` has the form of a data-module handle (it may not be loaded).
bool IsDataModuleHandle(HMODULE module);

// Loads the regular file at `path` as a data module; null with the last error set (2 or 3
// when it is missing, 5 for anything but a regular file, 193 for a malformed container).
HMODULE LoadDataModule(const std::string& path);

// The loaded data module of a handle, or null.
std::shared_ptr<const DataModule> FindDataModule(HMODULE module);

// Unloads a data module; false when the handle names none.
bool FreeDataModule(HMODULE module);

}  // namespace winplat::internal

// Loading modules: dlopen and dlclose with the module entry point protocol.
#include "winplat/modules.h"

#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "data_modules.h"
#include "internal.h"
#include "winplat/lasterror.h"
#include "winplat/resources.h"
#include "winplat/text.h"

namespace winplat::internal {
namespace {

// A module loaded through this library. Each reference is one dlopen reference.
struct LoadedModule {
  void* library;
  int references;
  bool attached;  // its entry point accepted DLL_PROCESS_ATTACH
};

// Loads and unloads are serialised; the lock is re-entrant so that an entry point may
// load further modules. dlopen and dlclose run outside it (static constructors and
// destructors of a module may load modules too).
struct ModuleTable {
  std::recursive_mutex mutex;
  std::map<HMODULE, LoadedModule> modules;
};

ModuleTable& Table() {
  static NoDestructor<ModuleTable> table;
  return table.get();
}

HMODULE BaseOf(const void* address) {
  Dl_info info;
  if (!address || !dladdr(address, &info)) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE BaseOfLibrary(void* library) {
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  return BaseOf(map->l_ld);
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string ExecutablePath() { return RealPath("/proc/self/exe"); }

HMODULE ExecutableBase() {
  void* program = dlopen(nullptr, RTLD_NOW);
  const HMODULE base = program ? BaseOfLibrary(program) : nullptr;
  if (program) dlclose(program);
  return base;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The full path of the module based at base, or empty.
std::string ModulePath(HMODULE base) {
  Dl_info info;
  if (!base || !dladdr(base, &info) || info.dli_fbase != base) return {};
  if (base == ExecutableBase() || !info.dli_fname || !*info.dli_fname) return ExecutablePath();
  return RealPath(info.dli_fname);
}

// The places a module name is looked for, in order. A bare name is searched beside the
// calling module and the executable, then by the system (never in the current folder).
std::vector<std::string> Candidates(const std::string& name, const void* caller) {
  if (name.find('/') != std::string::npos) {
    // Resolved now, so that the module's recorded path does not depend on the current
    // folder later on.
    const std::string resolved = RealPath(name);
    return {resolved.empty() ? name : resolved};
  }
  std::vector<std::string> places;
  for (const std::string& folder :
       {FolderOf(ModulePath(BaseOf(caller))), FolderOf(ExecutablePath())}) {
    const std::string candidate = folder + "/" + name;
    struct stat info;
    if (!folder.empty() && stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      places.push_back(candidate);
      break;
    }
  }
  places.push_back(name);
  return places;
}

// An exported symbol of the module itself, not of its dependencies.
void* OwnSymbol(void* library, HMODULE base, const char* name) {
  void* symbol = dlsym(library, name);
  return symbol && BaseOf(symbol) == base ? symbol : nullptr;
}

DllEntryPointProc EntryPointOf(void* library, HMODULE base) {
  return reinterpret_cast<DllEntryPointProc>(OwnSymbol(library, base, kDllEntryPointName));
}

// Registers one more reference of a freshly dlopened library. With attach, the first
// reference runs the entry point. Returns the module, or null when the entry point
// refused it.
HMODULE AddReference(void* library, HMODULE base, bool attach) {
  ModuleTable& table = Table();
  std::unique_lock<std::recursive_mutex> guard(table.mutex);
  auto known = table.modules.find(base);
  if (known != table.modules.end()) {
    ++known->second.references;
    return base;
  }
  table.modules[base] = LoadedModule{library, 1, false};
  const DllEntryPointProc entry = attach ? EntryPointOf(library, base) : nullptr;
  if (entry && !entry(base, DLL_PROCESS_ATTACH, nullptr)) {
    table.modules.erase(base);
    guard.unlock();
    dlclose(library);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  table.modules[base].attached = entry != nullptr;
  return base;
}

// Registers a reference of a library dlopen gave (null: it failed, 126); with attach the
// first reference runs the entry point.
HMODULE Register(void* library, bool attach) {
  const HMODULE base = library ? BaseOfLibrary(library) : nullptr;
  if (!base) {
    if (library) dlclose(library);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return AddReference(library, base, attach);
}

// True when the file at path begins as an ELF object does.
bool IsElfFile(const std::string& path) {
  static const char kMagic[] = {0x7F, 'E', 'L', 'F'};
  char head[sizeof kMagic] = {};
  FILE* file = fopen(path.c_str(), "rbe");
  if (!file) return false;
  const bool elf = fread(head, 1, sizeof head, file) == sizeof head &&
                   std::equal(head, head + sizeof head, kMagic);
  fclose(file);
  return elf;
}

// The first candidate that names an existing file (the last candidate, the bare name,
// is left to the system's search, which data files do not have).
std::string ExistingCandidate(const std::vector<std::string>& candidates) {
  for (const std::string& candidate : candidates) {
    struct stat info;
    if (candidate.find('/') != std::string::npos && stat(candidate.c_str(), &info) == 0) {
      return candidate;
    }
  }
  return {};
}

// Loads path as a data module, or with DONT_RESOLVE_DLL_REFERENCES alone an ELF module
// without its entry point.
HMODULE LoadWithoutEntryPoint(const std::vector<std::string>& candidates, DWORD flags) {
  const std::string path = ExistingCandidate(candidates);
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if ((flags & LOAD_LIBRARY_AS_DATAFILE) || !IsElfFile(path)) return LoadDataModule(path);
  return Register(dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL), false);
}

HMODULE Load(const char16_t* path, const void* caller, DWORD flags) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::vector<std::string> candidates = Candidates(WideToUtf8(path), caller);
  if (flags & (LOAD_LIBRARY_AS_DATAFILE | DONT_RESOLVE_DLL_REFERENCES)) {
    return LoadWithoutEntryPoint(candidates, flags);
  }
  void* library = nullptr;
  for (const std::string& candidate : candidates) {
    library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library) break;
  }
  return Register(library, true);
}

// The dlopen handle of a loaded module, taking a reference the caller drops with dlclose.
void* OpenLoaded(HMODULE module) {
  if (module && module == ExecutableBase()) return dlopen(nullptr, RTLD_NOW);
  const std::string path = ModulePath(module);
  return path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

}  // namespace
}  // namespace winplat::internal

using winplat::internal::FailWith;

HMODULE LoadLibraryExW(const WCHAR* path, HANDLE, DWORD flags) {
  return winplat::internal::Load(path, __builtin_return_address(0), flags);
}

HMODULE LoadLibraryW(const WCHAR* path) {
  return winplat::internal::Load(path, __builtin_return_address(0), 0);
}

HMODULE LoadLibraryExA(const char* path, HANDLE, DWORD flags) {
  const std::u16string wide = path ? winplat::Utf8ToWide(path) : std::u16string();
  return winplat::internal::Load(path ? wide.c_str() : nullptr, __builtin_return_address(0),
                                 flags);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  // Names below 0x10000 are ordinals, which ELF modules do not have.
  if (reinterpret_cast<uintptr_t>(name) < 0x10000 ||
      winplat::internal::IsDataModuleHandle(module)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* library = winplat::internal::OpenLoaded(module);
  if (!library) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  void* symbol = winplat::internal::OwnSymbol(library, module, name);
  dlclose(library);
  if (!symbol) SetLastError(ERROR_PROC_NOT_FOUND);
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
  using namespace winplat::internal;
  if (IsDataModuleHandle(module)) {
    return FreeDataModule(module) ? TRUE : FailWith(ERROR_INVALID_HANDLE);
  }
  ModuleTable& table = Table();
  std::unique_lock<std::recursive_mutex> guard(table.mutex);
  auto known = table.modules.find(module);
  if (known == table.modules.end()) return FailWith(ERROR_INVALID_HANDLE);
  void* library = known->second.library;
  if (--known->second.references == 0) {
    const bool attached = known->second.attached;
    table.modules.erase(known);
    if (attached) EntryPointOf(library, module)(module, DLL_PROCESS_DETACH, nullptr);
  }
  guard.unlock();
  dlclose(library);
  return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size) {
  using namespace winplat::internal;
  std::string path;
  if (IsDataModuleHandle(module)) {
    const std::shared_ptr<const DataModule> data = FindDataModule(module);
    if (data) path = data->path;
  } else {
    path = module ? ModulePath(module) : ExecutablePath();
  }
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  const std::u16string wide = winplat::Utf8ToWide(path);
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (wide.size() >= size) {
    std::copy(wide.begin(), wide.begin() + (size - 1), buffer);
    buffer[size - 1] = u'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::copy(wide.begin(), wide.end(), buffer);
  buffer[wide.size()] = u'\0';
  return static_cast<DWORD>(wide.size());
}

BOOL GetModuleHandleExW(DWORD flags, const WCHAR* name, HMODULE* module) {
  using namespace winplat::internal;
  if (!module) return FailWith(ERROR_INVALID_PARAMETER);
  *module = nullptr;
  if (!(flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) return FailWith(ERROR_NOT_SUPPORTED);
  const HMODULE base = BaseOf(name);
  if (!base) return FailWith(ERROR_MOD_NOT_FOUND);
  if (!(flags & (GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT | GET_MODULE_HANDLE_EX_FLAG_PIN))) {
    void* library = OpenLoaded(base);
    if (!library) return FailWith(ERROR_MOD_NOT_FOUND);
    AddReference(library, base, false);
  }
  *module = base;
  return TRUE;
}

BOOL DisableThreadLibraryCalls(HMODULE) { return TRUE; }

#include "frame/delay_load.h"

#include "vnLib/CoreApi.h"
#include "winplat/lasterror.h"
#include "winplat/modules.h"

namespace vnTal {
namespace {

// Constant-initialised, so they are valid before any static object of the module.
DelayLoadHooks installed;

HMODULE Notify(uint32_t notification, DelayLoadInfo* info) {
  return installed.notify != nullptr ? installed.notify(notification, info) : nullptr;
}

HMODULE ReportFailure(uint32_t notification, DelayLoadInfo* info) {
  info->lastError = GetLastError();
  return installed.failure != nullptr ? installed.failure(notification, info) : nullptr;
}

}  // namespace

DelayLoadHooks InstallDelayLoadHooks(DelayLoadHooks hooks) {
  const DelayLoadHooks previous = installed;
  installed = hooks;
  return previous;
}

bool BindCoreModuleImports() {
  DelayLoadInfo info = {kCoreModuleName, nullptr, 0};
  Notify(kDliStartProcessing, &info);
  HMODULE module = Notify(kDliNotePreLoadLibrary, &info);
  if (module == nullptr) module = LoadLibraryExA(kCoreModuleName, nullptr, 0);
  if (module == nullptr) module = ReportFailure(kDliFailLoadLibrary, &info);
  if (module == nullptr) return false;
  info.module = module;
  if (!vnLib::BindCoreApi(module)) {
    // The hook could stand in for one operation only; the table is bound whole or not.
    SetLastError(ERROR_PROC_NOT_FOUND);
    ReportFailure(kDliFailGetProc, &info);
    FreeLibrary(module);
    return false;
  }
  Notify(kDliNoteEndProcessing, &info);
  return true;
}

}  // namespace vnTal

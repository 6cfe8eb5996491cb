// SHFileOperationW: the shell's recursive delete.
#include <sys/stat.h>

#include <system_error>

#include "internal.h"
#include "winplat/files.h"
#include "winplat/paths.h"

int SHFileOperationW(SHFILEOPSTRUCTW* operation) {
  if (!operation || !operation->pFrom) return static_cast<int>(ERROR_INVALID_PARAMETER);
  operation->fAnyOperationsAborted = FALSE;
  if (operation->wFunc != FO_DELETE) return static_cast<int>(ERROR_NOT_SUPPORTED);
  for (const WCHAR* entry = operation->pFrom; *entry;
       entry += std::char_traits<WCHAR>::length(entry) + 1) {
    const std::string path = winplat::NativePath(entry);
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
      return static_cast<int>(winplat::internal::Win32ErrorForPath(errno, path));
    }
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) return static_cast<int>(winplat::internal::Win32ErrorFromErrno(error.value()));
  }
  return 0;
}

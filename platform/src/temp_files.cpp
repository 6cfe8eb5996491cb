// GetTempPathW, GetTempFileNameW and GetShortPathNameW.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "internal.h"
#include "winplat/files.h"
#include "winplat/format.h"
#include "winplat/handles.h"
#include "winplat/lasterror.h"
#include "winplat/machine.h"
#include "winplat/paths.h"
#include "winplat/text.h"

namespace {

// Writes text into buffer with the Win32 size protocol of the path queries: the length
// when it fits, else the size needed including the terminator.
DWORD DeliverPath(const std::u16string& text, WCHAR* buffer, DWORD size) {
  if (!buffer || text.size() >= size) return static_cast<DWORD>(text.size() + 1);
  winplat::CopyToWideBuffer(text, buffer, size);
  return static_cast<DWORD>(text.size());
}

// A starting number for the search for a free temporary name.
UINT StartingNumber() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<UINT>((now.tv_nsec / 1000 + getpid()) & 0xFFFF);
}

}  // namespace

DWORD GetTempPathW(DWORD size, WCHAR* buffer) {
  const std::filesystem::path folder = winplat::MachineFolder(winplat::kTempFolder);
  if (folder.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  std::u16string text = winplat::Utf8ToWide(folder.string());
  winplat::PathAddSeparator(text);
  return DeliverPath(text, buffer, size);
}

UINT GetTempFileNameW(const WCHAR* folder, const WCHAR* prefix, UINT unique, WCHAR* buffer) {
  if (!folder || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string stem =
      winplat::PathJoin(folder, std::u16string_view(prefix ? prefix : u"").substr(0, 3));
  const auto nameFor = [&](UINT number) { return winplat::FormatW(u"%s%X.TMP", stem, number); };
  if (unique != 0) {
    const std::u16string name = nameFor(unique & 0xFFFF);
    if (!winplat::CopyToWideBuffer(name, buffer, MAX_PATH)) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    return unique & 0xFFFF;
  }
  struct stat info;
  if (stat(winplat::NativePath(folder).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  UINT number = StartingNumber();
  for (UINT attempt = 0; attempt < 0xFFFF; ++attempt, number = (number % 0xFFFF) + 1) {
    if (number == 0) continue;
    const std::u16string name = nameFor(number);
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      winplat::CopyToWideBuffer(name, buffer, MAX_PATH);
      SetLastError(ERROR_SUCCESS);
      return number;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return 0;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

DWORD GetShortPathNameW(const WCHAR* path, WCHAR* buffer, DWORD size) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!PathFileExistsW(path)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return DeliverPath(path, buffer, size);
}

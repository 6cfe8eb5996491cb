/*
 * Translates the C runtime style of file calls that the cabinet library expects into platform
 * calls. The plain functions do the work and signal failure by their return value; the ForBuild
 * variants wrap them, or the platform call itself for deletion, and pass the result through
 * Reported, which adds the error code.
 */
#include "rules/packages/cabinet_files.h"

#include <fcntl.h>

#include "winplat/files.h"
#include "winplat/handles.h"
#include "winplat/lasterror.h"
#include "winplat/text.h"

namespace rules::cabinet_files {
namespace {

DWORD AccessOf(int flags) {
  // The access mode is a small number and not a set of bits, so it is masked out and compared
  // whole.
  switch (flags & O_ACCMODE) {
    case O_WRONLY:
      return GENERIC_WRITE;
    case O_RDWR:
      return GENERIC_READ | GENERIC_WRITE;
    default:
      return GENERIC_READ;
  }
}

// O_EXCL matters only together with O_CREAT. For example, O_CREAT | O_TRUNC gives CREATE_ALWAYS,
// and no flags at all give OPEN_EXISTING.
DWORD DispositionOf(int flags) {
  if ((flags & O_CREAT) != 0) {
    if ((flags & O_EXCL) != 0) return CREATE_NEW;
    return (flags & O_TRUNC) != 0 ? CREATE_ALWAYS : OPEN_ALWAYS;
  }
  return (flags & O_TRUNC) != 0 ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

// Stores the system's last error into *err when `failed`, and passes `result` on.
template <class Result>
Result Reported(Result result, bool failed, int* err) {
  // Must run before another system call can replace the last error; on success *err keeps its old
  // value.
  if (failed) *err = static_cast<int>(GetLastError());
  return result;
}

}  // namespace

INT_PTR Open(const char* path, int flags, int /*mode*/) {
  const HANDLE file = CreateFileW(winplat::Utf8ToWide(path).c_str(), AccessOf(flags),
                                  FILE_SHARE_READ, nullptr, DispositionOf(flags),
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? -1 : CabinetHandleOf(file);
}

UINT Read(INT_PTR file, void* buffer, UINT size) {
  DWORD got = 0;
  // A successful read at the end of the file leaves `got` at 0, which stays distinct from the
  // failure value.
  return ReadFile(HandleOf(file), buffer, size, &got, nullptr) ? got : UINT(-1);
}

UINT Write(INT_PTR file, const void* buffer, UINT size) {
  DWORD put = 0;
  return WriteFile(HandleOf(file), buffer, size, &put, nullptr) ? put : 0;
}

int Close(INT_PTR file) { return CloseHandle(HandleOf(file)) ? 0 : -1; }

INT_PTR OpenForBuild(const char* path, int flags, int mode, int* err, void*) {
  const INT_PTR file = Open(path, flags, mode);
  return Reported(file, file == -1, err);
}

UINT ReadForBuild(INT_PTR file, void* buffer, UINT size, int* err, void*) {
  const UINT got = Read(file, buffer, size);
  return Reported(got, got == UINT(-1), err);
}

UINT WriteForBuild(INT_PTR file, const void* buffer, UINT size, int* err, void*) {
  const UINT put = Write(file, buffer, size);
  // A short count is a failure too: 100 bytes written of 32768 asked sets *err.
  return Reported(put, put != size, err);
}

int CloseForBuild(INT_PTR file, int* err, void*) {
  const int result = Close(file);
  return Reported(result, result != 0, err);
}

int DeleteForBuild(const char* path, int* err, void*) {
  const int result = DeleteFileW(winplat::Utf8ToWide(path).c_str()) ? 0 : -1;
  return Reported(result, result != 0, err);
}

}  // namespace rules::cabinet_files

// Opening, reading and writing files, and the file and folder operations.
#include "winplat/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "file_restart.h"
#include "file_shares.h"
#include "file_times.h"
#include "internal.h"
#include "winplat/lasterror.h"
#include "winplat/paths.h"
#include "winplat/text.h"

namespace winplat::internal {
namespace {

class FileObject : public HandleObject {
 public:
  FileObject(int fd, std::unique_ptr<OpenFileShare> share) : fd_(fd), share_(std::move(share)) {}
  ~FileObject() override { close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
  std::unique_ptr<OpenFileShare> share_;  // this handle's share-mode record
};

std::shared_ptr<FileObject> LookupFile(HANDLE handle) {
  std::shared_ptr<FileObject> file = LookupHandleAs<FileObject>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

// Read-only means no write permission for the owner, the mapping of the Windows
// attribute. It is enforced here even for a caller allowed to write anyway (root).
bool IsReadOnly(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

BOOL FailForPath(int error, const std::string& path) {
  return FailWith(Win32ErrorForPath(error, path));
}

// Writes all of data to fd.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Renames from to to; without replace an existing target fails with EEXIST.
int Rename(const std::string& from, const std::string& to, bool replace) {
  if (replace) return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL) return errno;
  // The file system cannot refuse atomically; check first.
  if (access(to.c_str(), F_OK) == 0) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Copies a regular file through a temporary file beside the target, so the target
// appears complete or not at all. Returns 0 or an errno value (EEXIST when the target
// exists and replace is false).
int CopyRegularFile(const std::string& from, const std::string& to, bool replace) {
  const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return errno;
  struct stat info;
  if (fstat(source, &info) != 0) {
    const int error = errno;
    close(source);
    return error;
  }
  std::string temporary = to + ".XXXXXX";
  const int target = mkostemp(temporary.data(), O_CLOEXEC);
  if (target < 0) {
    const int error = errno;
    close(source);
    return error;
  }
  int error = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(source, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || (got > 0 && !WriteAll(target, buffer, static_cast<size_t>(got)))) {
      error = errno;
      break;
    }
    if (got == 0) break;
  }
  const timespec times[2] = {info.st_atim, info.st_mtim};
  if (error == 0 && (fchmod(target, info.st_mode & 07777) != 0 || futimens(target, times) != 0)) {
    error = errno;
  }
  close(source);
  if (close(target) != 0 && error == 0) error = errno;
  if (error == 0) error = Rename(temporary, to, replace);
  if (error != 0) unlink(temporary.c_str());
  return error;
}

struct OpenRequest {
  int flags;              // open flags of the dispositions that never meet an existing file
  bool mayExist;          // create if missing, else open the existing file and say so (183)
  bool truncateExisting;  // an existing file is emptied
};

bool Disposition(DWORD disposition, DWORD access, OpenRequest* request) {
  switch (disposition) {
    case CREATE_NEW:
      *request = {O_CREAT | O_EXCL, false, false};
      return true;
    case CREATE_ALWAYS:
      *request = {0, true, true};
      return true;
    case OPEN_EXISTING:
      *request = {0, false, false};
      return true;
    case OPEN_ALWAYS:
      *request = {0, true, false};
      return true;
    case TRUNCATE_EXISTING:
      *request = {O_TRUNC, false, false};
      return (access & (GENERIC_WRITE | GENERIC_ALL)) != 0;
    default:
      return false;
  }
}

// The path with its folders in their stored case and its last element as written.
std::string WithNameAsGiven(std::u16string_view path) {
  const std::u16string parent = winplat::PathParent(path);
  const std::string name = winplat::WideToUtf8(winplat::PathFileName(path));
  if (parent.empty()) return name;
  std::string folder = winplat::NativePath(parent);
  if (folder.back() != '/') folder += '/';
  return folder + name;
}

HANDLE FailOpen(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

HANDLE OpenFile(const std::string& path, DWORD access, DWORD shareMode, DWORD disposition,
                DWORD attributes) {
  OpenRequest request;
  if (!Disposition(disposition, access, &request)) return FailOpen(ERROR_INVALID_PARAMETER);
  const bool reads = (access & (GENERIC_READ | GENERIC_ALL)) != 0;
  const bool writes = (access & (GENERIC_WRITE | GENERIC_ALL)) != 0;
  const int flags = O_CLOEXEC | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
  const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  const uint32_t kinds = AccessOf(access);
  const uint32_t share = shareMode & kShareAll;

  ShareCheck shares;
  struct stat existing;
  const bool existed = stat(path.c_str(), &existing) == 0;
  if (existed) {
    if (S_ISDIR(existing.st_mode)) return FailOpen(ERROR_ACCESS_DENIED);
    if ((writes || request.truncateExisting) && IsReadOnly(existing)) {
      return FailOpen(ERROR_ACCESS_DENIED);
    }
    if (shares.Conflicts(existing, kinds, share)) return FailOpen(ERROR_SHARING_VIOLATION);
  }
  bool openedExisting = false;
  int fd;
  if (request.mayExist) {
    fd = open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
    if (fd < 0 && errno == EEXIST) {
      fd = open(path.c_str(), flags | (request.truncateExisting ? O_TRUNC : 0));
      openedExisting = fd >= 0;
    }
  } else {
    fd = open(path.c_str(), flags | request.flags, mode);
  }
  if (fd < 0) return FailOpen(Win32ErrorForPath(errno, path));
  struct stat opened;
  bool full = false;
  std::unique_ptr<OpenFileShare> record;
  if (fstat(fd, &opened) == 0) {
    // A file put in the checked one's place meanwhile is checked itself.
    const bool replaced = openedExisting && (!existed || opened.st_ino != existing.st_ino ||
                                             opened.st_dev != existing.st_dev);
    if (replaced && shares.Conflicts(opened, kinds, share)) {
      close(fd);
      return FailOpen(ERROR_SHARING_VIOLATION);
    }
    record = shares.Record(opened, kinds, share, &full);
  }
  if (full) {
    close(fd);
    if (!openedExisting) unlink(path.c_str());
    return FailOpen(ERROR_TOO_MANY_OPEN_FILES);
  }
  HANDLE handle = InsertHandle(std::make_shared<FileObject>(fd, std::move(record)));
  SetLastError(openedExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

}  // namespace
}  // namespace winplat::internal

using winplat::NativePath;
using winplat::internal::FailForPath;
using winplat::internal::FailWith;

HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES*,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE) {
  if (!path || !*path) {
    SetLastError(path ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return winplat::internal::OpenFile(NativePath(path), access, shareMode, disposition,
                                     flagsAndAttributes);
}

HANDLE CreateFileA(const char* path, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* attributes,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile) {
  const std::u16string wide = path ? winplat::Utf8ToWide(path) : std::u16string();
  return CreateFileW(path ? wide.c_str() : nullptr, access, shareMode, attributes, disposition,
                     flagsAndAttributes, templateFile);
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD size, DWORD* bytesRead, void* overlapped) {
  if (bytesRead) *bytesRead = 0;
  const auto file = winplat::internal::LookupFile(handle);
  if (!file) return FALSE;
  if (overlapped || (!buffer && size > 0)) return FailWith(ERROR_INVALID_PARAMETER);
  DWORD total = 0;
  auto* out = static_cast<char*>(buffer);
  while (total < size) {
    const ssize_t got = read(file->fd(), out + total, size - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FailWith(winplat::internal::Win32ErrorFromErrno(errno));
    if (got == 0) break;
    total += static_cast<DWORD>(got);
  }
  if (bytesRead) *bytesRead = total;
  return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD size, DWORD* bytesWritten,
               void* overlapped) {
  if (bytesWritten) *bytesWritten = 0;
  const auto file = winplat::internal::LookupFile(handle);
  if (!file) return FALSE;
  if (overlapped || (!buffer && size > 0)) return FailWith(ERROR_INVALID_PARAMETER);
  if (!winplat::internal::WriteAll(file->fd(), static_cast<const char*>(buffer), size)) {
    return FailWith(winplat::internal::Win32ErrorFromErrno(errno));
  }
  if (bytesWritten) *bytesWritten = size;
  return TRUE;
}

DWORD GetFileSize(HANDLE handle, DWORD* high) {
  const auto file = winplat::internal::LookupFile(handle);
  struct stat info;
  if (!file) return INVALID_FILE_SIZE;
  if (fstat(file->fd(), &info) != 0) {
    SetLastError(winplat::internal::Win32ErrorFromErrno(errno));
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<uint64_t>(info.st_size);
  if (high) *high = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
  const auto file = winplat::internal::LookupFile(handle);
  if (!file) return INVALID_SET_FILE_POINTER;
  const int64_t offset = distanceHigh
                             ? static_cast<int64_t>((static_cast<uint64_t>(*distanceHigh) << 32) |
                                                    static_cast<uint32_t>(distance))
                             : distance;
  const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  if (method > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  const off_t position = lseek(file->fd(), offset, whence);
  if (position < 0) {
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK
                                 : winplat::internal::Win32ErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(position);
}

BOOL FlushFileBuffers(HANDLE handle) {
  const auto file = winplat::internal::LookupFile(handle);
  if (!file) return FALSE;
  if (fsync(file->fd()) != 0) return FailWith(winplat::internal::Win32ErrorFromErrno(errno));
  return TRUE;
}

BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
  using namespace winplat::internal;
  const auto file = LookupFile(handle);
  if (!file) return FALSE;
  struct stat info;
  if (fstat(file->fd(), &info) != 0) return FailWith(Win32ErrorFromErrno(errno));
  if (creation != nullptr) *creation = ToFileTime(info.st_ctim);
  if (lastAccess != nullptr) *lastAccess = ToFileTime(info.st_atim);
  if (lastWrite != nullptr) *lastWrite = ToFileTime(info.st_mtim);
  return TRUE;
}

BOOL SetFileTime(HANDLE handle, const FILETIME*, const FILETIME* lastAccess,
                 const FILETIME* lastWrite) {
  using namespace winplat::internal;
  const auto file = LookupFile(handle);
  if (!file) return FALSE;
  timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
  if ((lastAccess != nullptr && !ToTimespec(*lastAccess, &times[0])) ||
      (lastWrite != nullptr && !ToTimespec(*lastWrite, &times[1]))) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  if (futimens(file->fd(), times) != 0) return FailWith(Win32ErrorFromErrno(errno));
  return TRUE;
}

BOOL DeleteFileW(const WCHAR* path) {
  if (!path) return FailWith(ERROR_INVALID_PARAMETER);
  const std::string native = NativePath(path);
  winplat::internal::ShareCheck shares;
  struct stat info;
  if (lstat(native.c_str(), &info) != 0) return FailForPath(errno, native);
  if (S_ISDIR(info.st_mode) || (S_ISREG(info.st_mode) && winplat::internal::IsReadOnly(info))) {
    return FailWith(ERROR_ACCESS_DENIED);
  }
  if (shares.Conflicts(info, winplat::internal::kDeleteAccess)) {
    return FailWith(ERROR_SHARING_VIOLATION);
  }
  if (unlink(native.c_str()) != 0) return FailForPath(errno, native);
  return TRUE;
}

BOOL MoveFileW(const WCHAR* from, const WCHAR* to) { return MoveFileExW(from, to, 0); }

BOOL MoveFileExW(const WCHAR* from, const WCHAR* to, DWORD flags) {
  if (!from) return FailWith(ERROR_INVALID_PARAMETER);
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) {
    const DWORD error = winplat::ScheduleMoveAtRestart(from, to ? to : u"");
    return error == ERROR_SUCCESS ? TRUE : FailWith(error);
  }
  if (!to) return FailWith(ERROR_INVALID_PARAMETER);
  const std::string source = NativePath(from);
  const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
  winplat::internal::ShareCheck shares;
  struct stat sourceInfo;
  struct stat targetInfo;
  if (lstat(source.c_str(), &sourceInfo) != 0) return FailForPath(errno, source);
  if (shares.Conflicts(sourceInfo, winplat::internal::kDeleteAccess)) {
    return FailWith(ERROR_SHARING_VIOLATION);
  }
  std::string target = NativePath(to);
  if (lstat(target.c_str(), &targetInfo) == 0 && targetInfo.st_dev == sourceInfo.st_dev &&
      targetInfo.st_ino == sourceInfo.st_ino) {
    // The target names the source in another case: the move changes its case.
    target = winplat::internal::WithNameAsGiven(to);
    const int error = winplat::internal::Rename(source, target, true);
    return error == 0 ? TRUE : FailForPath(error, target);
  }
  if (lstat(target.c_str(), &targetInfo) == 0) {
    if (!replace) return FailWith(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(targetInfo.st_mode) || winplat::internal::IsReadOnly(targetInfo)) {
      return FailWith(ERROR_ACCESS_DENIED);
    }
    if (shares.Conflicts(targetInfo, winplat::internal::kDeleteAccess)) {
      return FailWith(ERROR_SHARING_VIOLATION);
    }
  }
  int error = winplat::internal::Rename(source, target, replace);
  if (error == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(sourceInfo.st_mode)) {
    error = winplat::internal::CopyRegularFile(source, target, replace);
    if (error == 0 && unlink(source.c_str()) != 0) error = errno;
  }
  if (error == EEXIST) return FailWith(ERROR_ALREADY_EXISTS);
  if (error != 0) return FailForPath(error, target);
  return TRUE;
}

BOOL CopyFileW(const WCHAR* from, const WCHAR* to, BOOL failIfExists) {
  if (!from || !to) return FailWith(ERROR_INVALID_PARAMETER);
  const std::string source = NativePath(from);
  const std::string target = NativePath(to);
  {
    // The copy reads the source sharing everything and replaces the target alone; the
    // check holds the machine's lock, the copy itself does not.
    winplat::internal::ShareCheck shares;
    struct stat info;
    if (stat(source.c_str(), &info) != 0) return FailForPath(errno, source);
    if (S_ISDIR(info.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
    if (shares.Conflicts(info, winplat::internal::kReadAccess)) {
      return FailWith(ERROR_SHARING_VIOLATION);
    }
    if (stat(target.c_str(), &info) == 0) {
      if (failIfExists) return FailWith(ERROR_FILE_EXISTS);
      if (S_ISDIR(info.st_mode) || winplat::internal::IsReadOnly(info)) {
        return FailWith(ERROR_ACCESS_DENIED);
      }
      if (shares.Conflicts(info, winplat::internal::kWriteAccess | winplat::internal::kDeleteAccess,
                           0)) {
        return FailWith(ERROR_SHARING_VIOLATION);
      }
    }
  }
  const int error = winplat::internal::CopyRegularFile(source, target, !failIfExists);
  if (error == EEXIST) return FailWith(ERROR_FILE_EXISTS);
  if (error != 0) return FailForPath(error, target);
  return TRUE;
}

DWORD GetFileAttributesW(const WCHAR* path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  const std::string native = NativePath(path);
  struct stat info;
  if (lstat(native.c_str(), &info) != 0) {
    SetLastError(winplat::internal::Win32ErrorForPath(errno, native));
    return INVALID_FILE_ATTRIBUTES;
  }
  const DWORD link = S_ISLNK(info.st_mode) ? FILE_ATTRIBUTE_REPARSE_POINT : 0;
  if (link && stat(native.c_str(), &info) != 0) {
    // A link whose target is missing is still there.
    return FILE_ATTRIBUTE_REPARSE_POINT;
  }
  if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY | link;
  return (winplat::internal::IsReadOnly(info) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) |
         link;
}

BOOL SetFileAttributesW(const WCHAR* path, DWORD attributes) {
  if (!path) return FailWith(ERROR_INVALID_PARAMETER);
  const std::string native = NativePath(path);
  struct stat info;
  if (stat(native.c_str(), &info) != 0) return FailForPath(errno, native);
  const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY)
                          ? info.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)
                          : info.st_mode | S_IWUSR;
  if (chmod(native.c_str(), mode & 07777) != 0) return FailForPath(errno, native);
  return TRUE;
}

BOOL CreateDirectoryW(const WCHAR* path, SECURITY_ATTRIBUTES*) {
  if (!path) return FailWith(ERROR_INVALID_PARAMETER);
  const std::string native = NativePath(path);
  if (mkdir(native.c_str(), 0777) != 0) {
    if (errno == EEXIST) return FailWith(ERROR_ALREADY_EXISTS);
    return FailWith(errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                    : winplat::internal::Win32ErrorFromErrno(errno));
  }
  return TRUE;
}

BOOL RemoveDirectoryW(const WCHAR* path) {
  if (!path) return FailWith(ERROR_INVALID_PARAMETER);
  const std::string native = NativePath(path);
  if (rmdir(native.c_str()) != 0) {
    if (errno == ENOTEMPTY || errno == EEXIST) return FailWith(ERROR_DIR_NOT_EMPTY);
    if (errno == ENOTDIR) return FailWith(ERROR_DIRECTORY);
    return FailForPath(errno, native);
  }
  return TRUE;
}

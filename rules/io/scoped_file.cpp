#include "rules/io/scoped_file.h"

#include <algorithm>

#include "rules/io/file_paths.h"
#include "winplat/files.h"
#include "winplat/handles.h"
#include "winplat/lasterror.h"
#include "winplat/text.h"

namespace rules {
namespace {

// The most bytes one platform read or write moves.
constexpr size_t kMaxTransfer = 1u << 30;

// Creates an empty file of a fresh name in the folder of `target`; its path, or "" when
// none could be made.
std::string MakeTemporaryBeside(const std::string& target) {
  std::string folder = FolderOf(target);
  if (folder.empty()) folder = ".";
  WCHAR name[MAX_PATH + 1] = {};
  if (GetTempFileNameW(winplat::Utf8ToWide(folder).c_str(), u"vnr", 0, name) == 0) return {};
  return winplat::WideToUtf8(name);
}

}  // namespace

ScopedFile ScopedFile::OpenForReading(const std::string& path, bool shareRead) {
  return ScopedFile(CreateFileA(path.c_str(), GENERIC_READ, shareRead ? FILE_SHARE_READ : 0,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

ScopedFile ScopedFile::CreateForWriting(const std::string& path) {
  return ScopedFile(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

ScopedFile::~ScopedFile() { Close(); }

bool ScopedFile::IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

bool ScopedFile::Size(uint64_t& size) {
  DWORD high = 0;
  SetLastError(ERROR_SUCCESS);
  const DWORD low = GetFileSize(handle_, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return false;
  size = (uint64_t{high} << 32) | low;
  return true;
}

bool ScopedFile::Read(void* destination, size_t count, size_t& read) {
  auto* bytes = static_cast<uint8_t*>(destination);
  read = 0;
  while (read < count) {
    DWORD got = 0;
    const auto chunk = static_cast<DWORD>(std::min(count - read, kMaxTransfer));
    if (!ReadFile(handle_, bytes + read, chunk, &got, nullptr)) return false;
    if (got == 0) break;
    read += got;
  }
  return true;
}

bool ScopedFile::Write(const void* data, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t written = 0;
  while (written < count) {
    DWORD put = 0;
    const auto chunk = static_cast<DWORD>(std::min(count - written, kMaxTransfer));
    if (!WriteFile(handle_, bytes + written, chunk, &put, nullptr) || put != chunk) return false;
    written += put;
  }
  return true;
}

bool ScopedFile::Flush() { return FlushFileBuffers(handle_) != FALSE; }

bool ScopedFile::Close() {
  if (!IsOpen()) return true;
  const bool closed = CloseHandle(handle_) != FALSE;
  handle_ = INVALID_HANDLE_VALUE;
  return closed;
}

bool DeleteFileAt(const std::string& path) {
  return DeleteFileW(winplat::Utf8ToWide(path).c_str()) != FALSE;
}

ReplacingFile::ReplacingFile(const std::string& target)
    : target_(target),
      temporary_(MakeTemporaryBeside(target)),
      file_(temporary_.empty() ? ScopedFile(INVALID_HANDLE_VALUE)
                               : ScopedFile::CreateForWriting(temporary_)) {}

ReplacingFile::~ReplacingFile() {
  if (committed_ || temporary_.empty()) return;
  file_.Close();
  DeleteFileAt(temporary_);
}

bool ReplacingFile::Commit() {
  committed_ = file_.Flush() && file_.Close() &&
               MoveFileExW(winplat::Utf8ToWide(temporary_).c_str(),
                           winplat::Utf8ToWide(target_).c_str(), MOVEFILE_REPLACE_EXISTING);
  return committed_;
}

}  // namespace rules

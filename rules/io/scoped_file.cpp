#include "rules/io/scoped_file.h"

#include <algorithm>

#include "winplat/files.h"
#include "winplat/handles.h"
#include "winplat/lasterror.h"
#include "winplat/text.h"

namespace rules {
namespace {

// The most bytes one platform read or write moves.
constexpr size_t kMaxTransfer = 1u << 30;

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

bool ScopedFile::Close() {
  if (!IsOpen()) return true;
  const bool closed = CloseHandle(handle_) != FALSE;
  handle_ = INVALID_HANDLE_VALUE;
  return closed;
}

bool DeleteFileAt(const std::string& path) {
  return DeleteFileW(winplat::Utf8ToWide(path).c_str()) != FALSE;
}

}  // namespace rules

// CFileHandle owns one open file handle of the platform's file calls and closes it when
// destroyed. One object is used by one thread at a time.
#pragma once

#include <cstdint>

#include "winplat/types.h"

namespace vnLib {

class CFileHandle {
 public:
  CFileHandle() = default;
  ~CFileHandle();
  CFileHandle(const CFileHandle&) = delete;
  CFileHandle& operator=(const CFileHandle&) = delete;

  // Takes ownership of `file` (INVALID_HANDLE_VALUE or null: none); a handle held before
  // is closed first.
  void Attach(HANDLE file);
  // Gives up ownership and returns the handle (null when none was held).
  HANDLE Detach();
  // Writes all `bytes` bytes at the file position; false when none is held or the write
  // failed.
  bool Write(const void* data, uint32_t bytes);
  // Closes the handle; nothing when none is held.
  void Close();
  // True while a handle is held.
  bool IsValid() const { return file_ != nullptr; }
  // The handle, null when none is held.
  HANDLE GetHandle() const { return file_; }

 private:
  HANDLE file_ = nullptr;
};

}  // namespace vnLib

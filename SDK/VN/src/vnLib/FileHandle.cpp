#include "vnLib/FileHandle.h"

#include "vnLib/CoreApi.h"

namespace vnLib {

CFileHandle::~CFileHandle() { Close(); }

void CFileHandle::Attach(HANDLE file) {
  Close();
  file_ = file == INVALID_HANDLE_VALUE ? nullptr : file;
}

HANDLE CFileHandle::Detach() {
  HANDLE file = file_;
  file_ = nullptr;
  return file;
}

bool CFileHandle::Write(const void* data, uint32_t bytes) {
  return IsValid() && core::Api().FileWrite(file_, data, bytes) != FALSE;
}

void CFileHandle::Close() {
  if (file_ == nullptr) return;
  core::Api().HandleClose(file_);
  file_ = nullptr;
}

}  // namespace vnLib

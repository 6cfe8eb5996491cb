#include "file_shares.h"

#include "winplat/files.h"
#include "winplat/lasterror.h"

namespace winplat::internal {

uint32_t AccessOf(DWORD desiredAccess) {
  uint32_t access = 0;
  if (desiredAccess & (GENERIC_READ | GENERIC_ALL)) access |= kReadAccess;
  if (desiredAccess & (GENERIC_WRITE | GENERIC_ALL)) access |= kWriteAccess;
  if (desiredAccess & (DELETE | GENERIC_ALL)) access |= kDeleteAccess;
  return access;
}

OpenFileShare::~OpenFileShare() {
  segment_->Lock();
  segment_->RemoveOpenFile(record_);
  segment_->Unlock();
}

ShareCheck::ShareCheck() {
  const DWORD lastError = GetLastError();
  segment_ = Segment::SharedForCurrentRoot();
  SetLastError(lastError);
  if (segment_) segment_->Lock();
}

ShareCheck::~ShareCheck() {
  if (segment_) segment_->Unlock();
}

bool ShareCheck::Conflicts(const struct stat& file, uint32_t access, uint32_t share) {
  return segment_ && access != 0 && S_ISREG(file.st_mode) &&
         segment_->ShareConflict(file.st_dev, file.st_ino, access, share);
}

std::unique_ptr<OpenFileShare> ShareCheck::Record(const struct stat& file, uint32_t access,
                                                  uint32_t share, bool* full) {
  *full = false;
  if (!segment_ || access == 0 || !S_ISREG(file.st_mode)) return nullptr;
  const uint32_t record = segment_->AddOpenFile(file.st_dev, file.st_ino, access, share);
  if (record == kNoSlot) {
    *full = true;
    return nullptr;
  }
  return std::make_unique<OpenFileShare>(segment_, record);
}

}  // namespace winplat::internal

// Share modes of open files among the processes of one machine root. Every handle that
// CreateFileW opens with read, write or delete access leaves a record (file by device
// and inode, its access and its share mode) in the machine's shared segment until it is
// closed or its process ends; opening, deleting, moving and copying check the records
// of the files they touch and fail with ERROR_SHARING_VIOLATION where the system would.
// Without a shared segment (a machine root that cannot be written) nothing is enforced.
#pragma once

#include <sys/stat.h>

#include <memory>

#include "kernel_segment.h"

namespace winplat::internal {

// The access an operation asks for, as the FILE_SHARE_* bit of each kind of access.
constexpr uint32_t kReadAccess = 0x1;
constexpr uint32_t kWriteAccess = 0x2;
constexpr uint32_t kDeleteAccess = 0x4;
constexpr uint32_t kShareAll = 0x7;

// The kinds of access in a CreateFileW access mask.
uint32_t AccessOf(DWORD desiredAccess);

// One open handle's record; dropped when destroyed.
class OpenFileShare {
 public:
  OpenFileShare(std::shared_ptr<Segment> segment, uint32_t record)
      : segment_(std::move(segment)), record_(record) {}
  ~OpenFileShare();
  OpenFileShare(const OpenFileShare&) = delete;
  OpenFileShare& operator=(const OpenFileShare&) = delete;

 private:
  std::shared_ptr<Segment> segment_;
  uint32_t record_;
};

// Holds the shared segment's lock for one check and the change that follows it, so no
// process of the machine opens the file in between.
class ShareCheck {
 public:
  ShareCheck();
  ~ShareCheck();
  ShareCheck(const ShareCheck&) = delete;
  ShareCheck& operator=(const ShareCheck&) = delete;

  // True when an open handle forbids access to the file while sharing share.
  bool Conflicts(const struct stat& file, uint32_t access, uint32_t share = kShareAll);

  // Records a handle opened with access and share (none for access 0); *full is set
  // when the table of open files is full.
  std::unique_ptr<OpenFileShare> Record(const struct stat& file, uint32_t access,
                                        uint32_t share, bool* full);

 private:
  std::shared_ptr<Segment> segment_;
};

}  // namespace winplat::internal

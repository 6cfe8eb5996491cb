// CRegularFile opens a file for one of the component's readers. The file is opened first
// (without blocking on a FIFO or a device, closed on exec) and is then judged by its open
// descriptor, so what is read is exactly the regular file that was judged: a FIFO, a
// device, a folder or a file larger than the reader's limit is refused before anything is
// read or allocated for it. One thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "filetrust/file_descriptor.h"

namespace gfs {

class CRegularFile {
 public:
  // Opens path (UTF-8) for reading and looks at what it opened; false with errno set when
  // either fails. A path holding a NUL byte fails with EINVAL instead of being cut there.
  bool open(const std::string& path);
  // Throws file_io_error "<label>: <name> ..." unless the open file is a regular file of
  // at most sizeLimit bytes.
  void requireRegular(const std::u16string& label, const std::u16string& name,
                      uint64_t sizeLimit) const;
  // The open descriptor.
  int get() const { return descriptor_.get(); }
  // The file's size when it was opened.
  uint64_t size() const { return size_; }
  // Hands the descriptor over.
  FileDescriptor release() { return std::move(descriptor_); }

 private:
  FileDescriptor descriptor_;
  bool regular_ = false;
  uint64_t size_ = 0;
};

}  // namespace gfs

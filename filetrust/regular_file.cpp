/*
 * Opens a path and records what the descriptor refers to; requireRegular then judges that record,
 * so open must have succeeded before.
 */
#include "filetrust/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "filetrust/errors.h"
#include "winplat/format.h"

namespace gfs {

bool CRegularFile::open(const std::string& path) {
  // Cleared first, so a failed reopen does not leave the previous file's descriptor or size
  // behind.
  descriptor_.reset();
  regular_ = false;
  size_ = 0;
  if (path.find('\0') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  FileDescriptor opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status;
  if (!opened.isOpen() || ::fstat(opened.get(), &status) != 0) return false;
  regular_ = S_ISREG(status.st_mode);
  size_ = regular_ ? static_cast<uint64_t>(status.st_size) : 0;
  // Kept only once fstat has succeeded; until then opened closes the descriptor on return.
  descriptor_ = std::move(opened);
  return true;
}

void CRegularFile::requireRegular(const std::u16string& label, const std::u16string& name,
                                  uint64_t sizeLimit) const {
  if (!regular_) throw file_io_error(label, name + u" is not a regular file");
  // A file of exactly sizeLimit bytes passes.
  if (size_ > sizeLimit) {
    throw file_io_error(label, winplat::FormatW(u"%s is larger than %llu bytes", name,
                                                static_cast<unsigned long long>(sizeLimit)));
  }
}

}  // namespace gfs

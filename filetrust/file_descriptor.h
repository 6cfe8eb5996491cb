// FileDescriptor owns one POSIX file descriptor and closes it when destroyed. The
// component's readers open their files through it so that no path leaks a descriptor.
// A descriptor object is used by one thread at a time.
#pragma once

#include <unistd.h>

#include <utility>

namespace gfs {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  // Takes ownership of fd (-1 for none).
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~FileDescriptor() { reset(); }

  // Closes the current descriptor, then holds fd.
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // The descriptor, or -1.
  int get() const { return fd_; }
  // True when a descriptor is held.
  bool isOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Reads up to size bytes, retrying interrupted and short reads; fewer bytes than size
// only at the end of the file. Returns the count, or -1 with errno set.
ssize_t readFully(int fd, void* buffer, size_t size);

}  // namespace gfs

/*
 * Loops over read until the buffer is full or a read gives zero bytes, so callers can take a short
 * count as the end.
 */
#include "filetrust/file_descriptor.h"

#include <cerrno>

namespace gfs {

ssize_t readFully(int fd, void* buffer, size_t size) {
  size_t total = 0;
  while (total < size) {
    const ssize_t count = ::read(fd, static_cast<char*>(buffer) + total, size - total);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    total += static_cast<size_t>(count);
  }
  return static_cast<ssize_t>(total);
}

}  // namespace gfs

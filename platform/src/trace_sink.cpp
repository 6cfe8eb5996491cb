#include "trace_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "internal.h"

namespace winplat::trace {

std::shared_ptr<Sink> Sink::Open(const std::filesystem::path& file, DWORD* error) {
  if (file.empty()) return std::make_shared<Sink>(STDERR_FILENO);
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = internal::Win32ErrorForPath(errno, file.string());
    return nullptr;
  }
  return std::make_shared<Sink>(fd);
}

Sink::~Sink() {
  if (fd_ != STDERR_FILENO) close(fd_);
}

void Sink::WriteLine(std::string line) const {
  line += '\n';
  const char* next = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t written = write(fd_, next, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    next += written;
    left -= static_cast<size_t>(written);
  }
}

}  // namespace winplat::trace

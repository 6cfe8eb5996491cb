/*
 * Reads the whole file into memory in the constructor and then serves lines from that copy. The
 * checks run in a fixed order: open, file type, byte-order mark, size limit, then the body. Each
 * failure throws, so no object exists for a file that failed. ReadLine only moves position_
 * forward through content_.
 */
#include "defsupdate/vns_settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

#include "winplat/format.h"
#include "winplat/text.h"

namespace {

// Owns an open file descriptor.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  // Also runs when the CVNSettingsFile constructor throws, so its error paths need no close of
  // their own.
  ~ScopedFd() {
    if (fd_ >= 0) close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads up to `size` bytes into `buffer`; the number read (fewer only at the end of the
// file or on an error).
size_t ReadFully(int fd, uint8_t* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd, buffer + done, size - done);
    // A read interrupted by a signal before any byte arrived is tried again, not taken as an
    // error.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

[[noreturn]] void ThrowOpenError(int error, const std::string& path) {
  throw std::runtime_error(winplat::FormatA("Errorno %d opening existing file %s", error, path));
}

}  // namespace

CVNSettingsFile::CVNSettingsFile(const char16_t* path) {
  const std::string native = winplat::WideToUtf8(path != nullptr ? path : u"");
  // Non-blocking, so that a FIFO cannot hold the open; it is refused below.
  ScopedFd file(open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) ThrowOpenError(errno, native);
  struct stat status {};
  if (fstat(file.get(), &status) != 0) throw std::runtime_error("_stat() failed.");
  if (!S_ISREG(status.st_mode)) ThrowOpenError(EACCES, native);

  const auto size = static_cast<uint64_t>(status.st_size);
  uint8_t mark[2] = {};
  // This also guarantees a size of at least 2, so the subtraction below cannot wrap.
  if (size < sizeof(mark) || ReadFully(file.get(), mark, sizeof(mark)) != sizeof(mark) ||
      mark[0] != 0xFF || mark[1] != 0xFE) {
    throw std::runtime_error("Not a unicode file.");
  }
  // Checked before the allocation, so the limit bounds the memory taken.
  if (size > kMaxFileBytes) throw std::runtime_error("File too large.");
  std::vector<uint8_t> bytes(size - sizeof(mark));
  if (ReadFully(file.get(), bytes.data(), bytes.size()) != bytes.size()) {
    throw std::runtime_error("fread() failed.");
  }
  // An odd size rounds down: 5 bytes give 2 characters, while byteCount_ stays 5.
  content_.resize(bytes.size() / 2);
  for (size_t i = 0; i < content_.size(); ++i) {
    // Low byte first, whatever the byte order of the machine: 41 00 gives 0x0041.
    content_[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  byteCount_ = bytes.size();
  loaded_ = true;
}

bool CVNSettingsFile::ReadLine(std::u16string& line) {
  if (!loaded_ || position_ >= content_.size()) return false;
  const size_t lineFeed = content_.find(u'\n', position_);
  const size_t end = lineFeed == std::u16string::npos ? content_.size() : lineFeed;
  // For "ab\r\n" the LF is at 3, and 2 of the 3 characters before it count, which gives "ab".
  const auto kept = static_cast<size_t>(std::count_if(
      content_.begin() + position_, content_.begin() + end, [](char16_t c) { return c != u'\r'; }));
  line.assign(content_, position_, kept);
  // After a final LF position_ equals the content size, so no extra empty line follows.
  position_ = lineFeed == std::u16string::npos ? content_.size() : lineFeed + 1;
  return true;
}

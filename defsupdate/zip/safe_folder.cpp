/*
 * Creates folders and files relative to open descriptors, so each step starts from a folder
 * already entered and not from a path resolved again. OpenParent walks down the components and
 * hands back the last folder; MakeFolders needs no more than that, while WriteFile goes on to fill
 * a temporary file there and rename it. Failed system calls are described from errno, which must
 * be read before another call changes it.
 */
#include "defsupdate/zip/safe_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <random>

namespace zipkit {

namespace {

// With O_NOFOLLOW a symbolic link in the place of a folder makes the open fail.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr size_t kChunk = 64 * 1024;

std::string Describe(const char* step, const std::string& name) {
  return std::string(step) + " " + name + ": " + std::strerror(errno);
}

// Writes all `size` bytes of `data` to `fd`.
bool WriteAll(int fd, const char* data, size_t size) {
  // write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on from
  // the first unwritten byte.
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// A new file beside `leaf` in `folder`, opened for writing, with its name in *name.
int CreateTemporary(int folder, const std::string& leaf, std::string* name) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = "." + leaf + "." + std::to_string(random() % 1000000000);
    // O_EXCL makes the call fail if the name exists, so a file or link already there is never
    // opened or truncated.
    const int fd =
        openat(folder, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Only a name already taken is worth another random number; other errors go back at once with
    // errno intact for the caller's message.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

FolderFd::~FolderFd() {
  if (fd_ >= 0) close(fd_);
}

FolderFd& FolderFd::operator=(FolderFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

std::optional<SafeFolder> SafeFolder::Open(const std::string& folder) {
  FolderFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  return SafeFolder(std::move(fd));
}

FolderFd SafeFolder::OpenParent(const std::vector<std::string>& components, size_t count,
                                std::string* error) {
  // Works on a duplicate, because moving on to the next folder closes the current one and fd_ must
  // stay open for later calls.
  FolderFd current(dup(fd_.get()));
  for (size_t i = 0; i < count && current; ++i) {
    const std::string& name = components[i];
    // An existing name of whatever kind passes here; the open below then accepts it only if it is
    // a real folder.
    if (mkdirat(current.get(), name.c_str(), 0755) != 0 && errno != EEXIST) {
      *error = Describe("cannot make folder", name);
      return FolderFd();
    }
    FolderFd next(openat(current.get(), name.c_str(), kFolderFlags));
    if (!next) {
      *error = Describe("cannot enter folder", name);  // also a link in the way
      return FolderFd();
    }
    // The move assignment closes the folder just left, so one descriptor is held however deep the
    // path is.
    current = std::move(next);
  }
  return current;
}

bool SafeFolder::MakeFolders(const std::vector<std::string>& components,
                                           std::string* error) {
  return static_cast<bool>(OpenParent(components, components.size(), error));
}

bool SafeFolder::WriteFile(const std::vector<std::string>& components,
                                         const ContentReader& read, std::string* error) {
  if (components.empty()) return false;
  // All components but the last are folders: for {"a", "b", "c.xml"} the count is 2 and c.xml is
  // the leaf.
  const FolderFd parent = OpenParent(components, components.size() - 1, error);
  if (!parent) return false;
  const std::string& leaf = components.back();
  std::string temporary;
  const int fd = CreateTemporary(parent.get(), leaf, &temporary);
  if (fd < 0) {
    *error = Describe("cannot create a file for", leaf);
    return false;
  }
  bool whole = true;
  std::array<char, kChunk> chunk;
  for (;;) {
    const int64_t got = read(chunk.data(), chunk.size());
    if (got == 0) break;
    if (got < 0) {
      *error = "cannot read the content of " + leaf;
      whole = false;
      break;
    }
    if (!WriteAll(fd, chunk.data(), static_cast<size_t>(got))) {
      *error = Describe("cannot write", leaf);
      whole = false;
      break;
    }
  }
  // close can report a delayed write error, so it counts as part of writing. It runs after an
  // earlier failure too, but then keeps that first message.
  if (close(fd) != 0 && whole) {
    *error = Describe("cannot write", leaf);
    whole = false;
  }
  // Both names lie in the same open folder, so the rename replaces the target in one step and a
  // reader sees the old file or the new one.
  if (whole && renameat(parent.get(), temporary.c_str(), parent.get(), leaf.c_str()) != 0) {
    *error = Describe("cannot put in place", leaf);
    whole = false;
  }
  if (!whole) {
    unlinkat(parent.get(), temporary.c_str(), 0);
    return false;
  }
  return true;
}

}  // namespace zipkit

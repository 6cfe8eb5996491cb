// SafeFolder writes files and folders below one folder without ever leaving it: folders
// are made and entered one component at a time without following symbolic links, and a
// file is written under a temporary name beside its target and renamed into place only
// once it is whole. One object is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zipkit {

// An open folder descriptor, closed when the holder goes.
class FolderFd {
 public:
  explicit FolderFd(int fd = -1) : fd_(fd) {}
  ~FolderFd();
  FolderFd(FolderFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderFd& operator=(FolderFd&& other) noexcept;
  FolderFd(const FolderFd&) = delete;
  FolderFd& operator=(const FolderFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

class SafeFolder {
 public:
  // Fills `buffer` with up to `size` bytes of the file's content and returns how many
  // (0 at the end), or a negative number when the content cannot be read.
  using ContentReader = std::function<int64_t(void* buffer, size_t size)>;

  // Opens `folder` itself (which may be reached through links); nothing when it is no
  // folder.
  static std::optional<SafeFolder> Open(const std::string& folder);

  // Makes the folders of `components` below this folder.
  bool MakeFolders(const std::vector<std::string>& components, std::string* error);
  // Writes the file `components` (its folders made as needed) with the content `read`
  // gives, replacing a file of that name only once the new one is whole; false, with
  // *error, when it is not written. A failed read leaves nothing behind.
  bool WriteFile(const std::vector<std::string>& components, const ContentReader& read,
                   std::string* error);

 private:
  explicit SafeFolder(FolderFd fd) : fd_(std::move(fd)) {}
  // The folder that holds the last component, made as needed.
  FolderFd OpenParent(const std::vector<std::string>& components, size_t count,
                      std::string* error);

  FolderFd fd_;
};

}  // namespace zipkit

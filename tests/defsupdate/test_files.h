// Reading the files and folders the definitions-update tests look at. Use from the
// test's thread once the core module is bound.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "vnLib/Paths.h"
#include "winplat/files.h"
#include "winplat/handles.h"
#include "winplat/text.h"

namespace vntest {

// The bytes of the file at `path` (empty when it cannot be read).
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// How often `word` stands in `text`.
inline size_t Occurrences(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

// The folder a path macro names in the machine root.
inline std::filesystem::path ExpandedFolder(const char16_t* macro) {
  std::u16string folder;
  EXPECT_TRUE(vnLib::ExpandPathMacros(macro, folder));
  return winplat::WideToUtf8(folder);
}

// The folder a path macro names, made when it is missing.
inline std::filesystem::path MadeFolder(const char16_t* macro) {
  const std::filesystem::path folder = ExpandedFolder(macro);
  std::filesystem::create_directories(folder);
  return folder;
}

// The file at `path` held open as another program may hold it: reading shared, deleting
// not, so deleting it fails with ERROR_SHARING_VIOLATION until the holder lets go
// (Release, or the end of its life). Release may be called from any thread.
class HeldFile {
 public:
  explicit HeldFile(const std::filesystem::path& path)
      : handle_(CreateFileW(winplat::Utf8ToWide(path.string()).c_str(), GENERIC_READ,
                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr)) {}
  ~HeldFile() { Release(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    const HANDLE handle = handle_.exchange(INVALID_HANDLE_VALUE);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }

 private:
  std::atomic<HANDLE> handle_;
};

}  // namespace vntest

// Reading the files and folders the definitions-update tests look at. Use from the
// test's thread once the core module is bound.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "vnLib/Paths.h"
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

}  // namespace vntest

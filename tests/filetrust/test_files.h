// Files the file-trust tests write into their machine root.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace filetrust_test {

// Writes bytes to dir/name and returns the file's path as the component takes it.
inline std::u16string writeTestFile(const std::filesystem::path& dir, const std::string& name,
                                    const std::string& bytes) {
  const std::filesystem::path path = dir / name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path.u16string();
}

}  // namespace filetrust_test

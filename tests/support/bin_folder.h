// The folder of the running test binary, where the build puts every module beside it
// and the fixture modules in folders below it.
#pragma once

#include <filesystem>

namespace vntest {

inline std::filesystem::path BinFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

}  // namespace vntest

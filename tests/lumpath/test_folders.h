// Folders of the lumpath tests: the built modules beside the test binary and the
// fixture modules below it.
#pragma once

#include <filesystem>

namespace lumpath_test {

// The folder of the test binary and the built modules.
inline std::filesystem::path BinFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// The folder of one kind of fixture module.
inline std::filesystem::path FixtureFolder(const char* kind) {
  return BinFolder() / "lumpath_fixtures" / kind;
}

}  // namespace lumpath_test

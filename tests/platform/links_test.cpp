#include <filesystem>

#include <gtest/gtest.h>

#include "machine_root.h"
#include "winplat/winplat.h"

namespace {

using Links = vntest::MachineRootTest;

std::u16string Wide(const std::filesystem::path& path) { return winplat::Utf8ToWide(path.string()); }

TEST_F(Links, AreShownWithTheirTargetsAttributes) {
  const std::filesystem::path folder = machineRoot() / "folder";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directory_symlink(folder, machineRoot() / "to-folder");
  std::filesystem::create_symlink(machineRoot() / "nothing", machineRoot() / "dangling");
  EXPECT_EQ(GetFileAttributesW(Wide(folder).c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(Wide(machineRoot() / "to-folder").c_str()),
            FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(GetFileAttributesW(Wide(machineRoot() / "dangling").c_str()),
            FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

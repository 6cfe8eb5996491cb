// A fresh temporary machine root for one test: ScopedMachineRoot makes a private folder
// under the system's temp folder, makes it the process's machine root with TEMP and TMP
// naming its temp folder, and removes it (and restores the previous root and variables)
// when destroyed. MachineRootTest is the GoogleTest
// fixture that gives every test of a suite its own. Use from the test's main thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vntest {

class ScopedMachineRoot {
 public:
  ScopedMachineRoot();
  ~ScopedMachineRoot();
  ScopedMachineRoot(const ScopedMachineRoot&) = delete;
  ScopedMachineRoot& operator=(const ScopedMachineRoot&) = delete;

  // The absolute path of the machine root.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::optional<std::string> previousTemp_;
  std::optional<std::string> previousTmp_;
  std::filesystem::path path_;
};

// Base fixture: each test runs with its own empty machine root.
class MachineRootTest : public ::testing::Test {
 protected:
  // The absolute path of this test's machine root.
  const std::filesystem::path& machineRoot() const { return root_.path(); }

 private:
  ScopedMachineRoot root_;
};

}  // namespace vntest

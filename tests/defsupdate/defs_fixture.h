// The fixture of the definitions-update tests: a fresh machine root with the core module
// bound and the framework stand-ins the step under test loads put on the trust list, and
// the configuration lines of those stand-ins. Use from the test's main thread.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "framework_fixture.h"

namespace vntest {

// Appends "name = value" to the stand-in configuration file `relative` of the machine
// root ("framework/DefUtKRZ.conf", "framework/vnGLog.conf", ...); a later line wins.
inline void Configure(const std::filesystem::path& relative, std::string_view name,
                      std::string_view value) {
  const std::filesystem::path path = winplat::MachinePath(relative);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::app) << name << " = " << value << '\n';
}

// A framework folder of the machine root holding copies of `modules` of the build (with
// the trust verifier), each trusted, made the framework folder of the core module.
inline std::filesystem::path UseFrameworkFolder(std::initializer_list<const char*> modules) {
  const std::filesystem::path folder = winplat::MachineFolder("framework-bin");
  std::filesystem::copy_file(BinFolder() / "vnVrTrst.dll", folder / "vnVrTrst.dll");
  for (const char* module : modules) {
    std::filesystem::copy_file(BinFolder() / module, folder / module);
    Trust(folder / module);
  }
  Configure("framework/vnLib.conf", "FrameworkDirectory", folder.string());
  return folder;
}

// Machine root, core module bound, and the given modules of the build trusted.
class DefsTest : public CoreBoundTest {
 protected:
  explicit DefsTest(std::initializer_list<const char*> modules) : modules_(modules) {}

  void SetUp() override {
    CoreBoundTest::SetUp();
    for (const char* module : modules_) Trust(BinFolder() / module);
  }

 private:
  std::vector<const char*> modules_;
};

}  // namespace vntest

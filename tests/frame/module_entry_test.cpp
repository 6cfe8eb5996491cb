// The module's entry point, seen by a host process of its own: the entry traces written
// under VN_TRACE, and the refusal of a module whose core module cannot be bound.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "machine_root.h"
#include "winplat/guid.h"
#include "winplat/trace_control.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// {6B1F8E52-93C4-4D7A-A0E1-5C2F7B94D310}, the module entry's unit.
constexpr GUID kEntryUnit = {
    0x6B1F8E52, 0x93C4, 0x4D7A, {0xA0, 0xE1, 0x5C, 0x2F, 0x7B, 0x94, 0xD3, 0x10}};

fs::path BinFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

class ModuleEntryTest : public vntest::MachineRootTest {
 protected:
  // Runs `loader` on `module` with VN_TRACE set to `trace` (none when empty) and this
  // test's machine root; returns its exit status, its standard error in errors_.
  int RunLoader(const fs::path& loader, const fs::path& module, const std::string& trace) {
    std::vector<std::string> environment = {"VN_MACHINE_ROOT=" + machineRoot().string()};
    if (!trace.empty()) environment.push_back("VN_TRACE=" + trace);
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::strncmp(*entry, "VN_TRACE=", 9) != 0 &&
          std::strncmp(*entry, "VN_MACHINE_ROOT=", 16) != 0) {
        environment.emplace_back(*entry);
      }
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = loader.string();
    std::string argument = module.string();
    char* argv[] = {program.data(), argument.data(), nullptr};

    const fs::path errorsFile = machineRoot() / "loader-errors.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv,
                                    envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    const int status = vntest::ReapProcess(child);
    std::ostringstream errors;
    errors << std::ifstream(errorsFile).rdbuf();
    errors_ = errors.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int LoadTraced(const std::string& setting) {
    return RunLoader(BinFolder() / "frame_load_module", BinFolder() / "qtSvcPlg.dll",
                     setting + ":" + sink_.string());
  }

  // Numbers of the entry unit's statements in the sink, in order.
  std::vector<uint16_t> EntryStatements() const {
    std::vector<uint16_t> numbers;
    std::ifstream in(sink_);
    for (std::string line; std::getline(in, line);) {
      winplat::TraceRecord record;
      if (winplat::ParseTraceLine(line, &record) && record.message == kEntryUnit) {
        EXPECT_TRUE(record.arguments.empty());
        numbers.push_back(record.number);
      }
    }
    return numbers;
  }

  const fs::path sink_ = machineRoot() / "trace.log";
  std::string errors_;
};

TEST_F(ModuleEntryTest, LoadAndUnloadWriteInformationTraces10And11) {
  ASSERT_EQ(LoadTraced("4:1"), 0) << errors_;
  EXPECT_EQ(EntryStatements(), (std::vector<uint16_t>{10, 11}));
}

TEST_F(ModuleEntryTest, NothingIsWrittenWithFlagsZeroOrBelowTheInformationLevel) {
  for (const char* setting : {"4:0", "3:1"}) {
    ASSERT_EQ(LoadTraced(setting), 0) << errors_;
    EXPECT_TRUE(EntryStatements().empty()) << setting;
  }
}

// A host folder without the core module: the module's statics cannot bind it, so its
// entry point refuses the attach and the load fails with ERROR_DLL_INIT_FAILED.
TEST_F(ModuleEntryTest, AModuleWithoutItsCoreModuleFailsToLoad) {
  const fs::path host = machineRoot() / "host";
  fs::create_directories(host);
  for (const char* file : {"frame_load_module", "libwinplat.so", "qtSvcPlg.dll"}) {
    fs::copy_file(BinFolder() / file, host / file);
  }
  EXPECT_EQ(RunLoader(host / "frame_load_module", host / "qtSvcPlg.dll", ""), 1);
  EXPECT_NE(errors_.find("error 1114"), std::string::npos) << errors_;
}

}  // namespace

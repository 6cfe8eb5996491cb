// The delay loading of the core module, seen from a process that loads a copy of the
// module below an isolate.ini: which vnLib.dll the module binds, the isolation key it
// tells it, the debugger messages, and the load's failure when the core module lacks an
// operation. Each load runs in a child process of its own.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "loader_test_support.h"
#include "vnLib/Paths.h"
#include "winplat/debug.h"
#include "winplat/lasterror.h"
#include "winplat/modules.h"
#include "winplat/registry.h"

namespace {

namespace fs = std::filesystem;
using vntest::BinFolder;
using vntest::Wide;

constexpr char kSilo[] = "{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}";
constexpr char kDefaultHive[] = "Software\\Taldric\\Isolation";

// What a child saw after loading the module.
struct Outcome {
  std::string load;                // "loaded" or "error <code>"
  std::string recordedKey;         // the recording core module's key, "-" when not loaded
  std::string silo;                // the silo the bound core module answers
  std::vector<std::string> debug;  // debugger messages
};

class DelayLoaderTest : public vntest::CoreBoundTest {
 protected:
  void SetUp() override {
    vntest::CoreBoundTest::SetUp();
    fs::create_directories(moduleFolder_);
    fs::copy_file(BinFolder() / "qtSvcPlg.dll", module_);
    fs::create_directories(vnRoot_);
    fs::copy_file(vntest::FixtureFolder("core-recording") / "vnLib.dll", vnRoot_ / "vnLib.dll");
  }

  // isolate.ini two folders above the module, in ANSI text, with `mode` permissions.
  void WriteIni(const std::string& text, fs::perms mode = fs::perms(0644)) {
    std::ofstream(iniPath_, std::ios::binary) << text;
    fs::permissions(iniPath_, mode);
  }

  // HKLM\<key> "VNRoot" = `folder`, of `type`.
  static void SetVnRoot(const std::string& key, const std::string& folder, DWORD type = REG_SZ) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, winplat::Utf8ToWide(key).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &opened, nullptr),
              0);
    const std::u16string value = winplat::Utf8ToWide(folder);
    EXPECT_EQ(
        RegSetValueExW(opened, u"VNRoot", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))),
        0);
    RegCloseKey(opened);
  }

  static std::string VennelKey(const std::string& hive = kDefaultHive) {
    return hive + "\\" + kSilo + "\\Vennel";
  }

  // Loads the module copy in a child process and tells what it saw.
  Outcome Load() const {
    const fs::path module = module_;
    const fs::path recorder = vnRoot_ / "vnLib.dll";
    vntest::ChildProcess child([module, recorder](vntest::ChildChannel& channel) {
      winplat::ClearDebugMessages();
      const HMODULE loaded = LoadLibraryExW(Wide(module).c_str(), nullptr, 0);
      channel.Report(loaded != nullptr ? "loaded" : "error " + std::to_string(GetLastError()));
      void* core = dlopen(recorder.c_str(), RTLD_NOW | RTLD_NOLOAD);
      using KeyFunction = const char16_t* (*)();
      const auto key = core != nullptr
                           ? reinterpret_cast<KeyFunction>(dlsym(core, "FixtureIsolationKey"))
                           : nullptr;
      channel.Report(key != nullptr ? winplat::WideToUtf8(key()) : "-");
      std::u16string silo;
      vnLib::GetSiloId(silo);
      channel.Report(winplat::WideToUtf8(silo));
      for (const std::u16string& message : winplat::DebugMessages()) {
        channel.Report(winplat::WideToUtf8(message));
      }
      return 0;
    });
    Outcome outcome;
    outcome.load = child.NextReport(vntest::kPatience).value_or("no report");
    outcome.recordedKey = child.NextReport(vntest::kPatience).value_or("no report");
    outcome.silo = child.NextReport(vntest::kPatience).value_or("no report");
    while (std::optional<std::string> message = child.NextReport(vntest::kPatience)) {
      outcome.debug.push_back(*message);
    }
    EXPECT_EQ(child.Join(), 0);
    return outcome;
  }

  const fs::path product_ = machineRoot() / "product";
  const fs::path iniPath_ = product_ / "isolate.ini";
  const fs::path moduleFolder_ = product_ / "a" / "b";
  const fs::path module_ = moduleFolder_ / "qtSvcPlg.dll";
  const fs::path vnRoot_ = machineRoot() / "vnroot";
};

TEST_F(DelayLoaderTest, IsolationSettingsChooseTheCoreModuleAndReachIt) {
  WriteIni(std::string("[isolation]\r\nsilo=") + kSilo + "\r\n");
  SetVnRoot(VennelKey(), vnRoot_.string());
  const Outcome outcome = Load();
  EXPECT_EQ(outcome.load, "loaded");
  EXPECT_EQ(outcome.recordedKey, std::string(kDefaultHive) + "\\" + kSilo);
  EXPECT_TRUE(outcome.debug.empty());
}

// Without complete settings the module binds the core module beside the executable.
TEST_F(DelayLoaderTest, IncompleteSettingsLeaveTheOrdinarySearch) {
  struct Case {
    const char* name;
    std::string ini;
    std::string vnRoot;
    DWORD type;
    fs::perms mode;
    const char* silo;  // the silo the core module was told, if any
  };
  std::string notHex = kSilo;
  notHex[36] = 'G';
  const std::string valid = std::string("[isolation]\r\nsilo=") + kSilo + "\r\n";
  const Case cases[] = {
      {"no isolate.ini", "", vnRoot_.string(), REG_SZ, fs::perms(0644), ""},
      {"silo not hexadecimal", "[isolation]\r\nsilo=" + notHex + "\r\n", vnRoot_.string(), REG_SZ,
       fs::perms(0644), ""},
      {"relative VNRoot", valid, "vnroot", REG_SZ, fs::perms(0644), kSilo},
      {"VNRoot not REG_SZ", valid, vnRoot_.string(), REG_EXPAND_SZ, fs::perms(0644), kSilo},
      {"isolate.ini others may change", valid, vnRoot_.string(), REG_SZ, fs::perms(0664), ""},
  };
  for (const Case& c : cases) {
    fs::remove(iniPath_);
    if (!c.ini.empty()) WriteIni(c.ini, c.mode);
    SetVnRoot(VennelKey(), c.vnRoot, c.type);
    const Outcome outcome = Load();
    EXPECT_EQ(outcome.load, "loaded") << c.name;
    EXPECT_EQ(outcome.recordedKey, "-") << c.name;
    EXPECT_EQ(outcome.silo, c.silo) << c.name;
  }
}

TEST_F(DelayLoaderTest, HiveFailuresAreToldToTheDebugger) {
  struct Case {
    std::string hive;
    std::string message;
    const char* silo;
  };
  ASSERT_EQ(winplat::SetRegistryAccessDenied(HKEY_LOCAL_MACHINE, u"Software\\Denied", true), 0);
  const Case cases[] = {
      {"Software\\Missing",
       "CDelayLoader::GetRegistryHive(): RegOpenKeyEx() returned ERROR_FILE_NOT_FOUND", kSilo},
      {"Software\\Denied",
       "CDelayLoader::GetRegistryHive(): RegOpenKeyEx() returned ERROR_ACCESS_DENIED", kSilo},
      {std::string(99, 'h'), "CDelayLoader::GetRegistryHive(): returning ERROR_INSUFFICIENT_BUFFER",
       ""},
  };
  for (const Case& c : cases) {
    WriteIni(std::string("[isolation]\r\nsilo=") + kSilo + "\r\nreghive=" + c.hive + "\r\n");
    const Outcome outcome = Load();
    EXPECT_EQ(outcome.load, "loaded") << c.hive;
    EXPECT_EQ(outcome.recordedKey, "-") << c.hive;
    EXPECT_EQ(outcome.debug, std::vector<std::string>{c.message}) << c.hive;
    EXPECT_EQ(outcome.silo, c.silo) << c.hive;
  }
}

TEST_F(DelayLoaderTest, ACoreModuleLackingAnOperationFailsTheLoad) {
  fs::copy_file(vntest::FixtureFolder("core-missing-ordinal") / "vnLib.dll",
                moduleFolder_ / "vnLib.dll");
  EXPECT_EQ(Load().load, "error 1114");
}

}  // namespace

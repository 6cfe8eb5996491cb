// The host's part: loading a module, creating objects with the host's owner, unloading
// when nothing of the module lives; and the vnhost command line over a machine root.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "child_process.h"
#include "framework/host/core/module_host.h"
#include "framework/host/core/settings_service.h"
#include "interface_ref.h"
#include "machine_root.h"
#include "vnSettings/ISettingsManager.h"
#include "winplat/modules.h"
#include "winplat/paths.h"
#include "winplat/text.h"

namespace {

class HostTest : public vntest::MachineRootTest {
 protected:
  struct Outcome {
    int status;
    std::string output;
  };

  // Runs vnhost of the build with `arguments` on this test's machine root.
  Outcome RunHost(const std::string& arguments) {
    char16_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::string command = vntest::BoundedCommand() +
                                winplat::WideToUtf8(winplat::PathParent(self)) +
                                "/vnhost --machine '" + machineRoot().string() + "' " + arguments +
                                " 2>/dev/null";
    Outcome outcome{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return outcome;
    std::array<char, 256> chunk;
    while (fgets(chunk.data(), chunk.size(), pipe) != nullptr) outcome.output += chunk.data();
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
  }
};

TEST_F(HostTest, ModuleIsUnloadedOnlyWhenNothingOfItLives) {
  vnhost::SettingsService service;
  vnhost::ModuleHost host;
  EXPECT_EQ(host.Load(u"missing.dll"), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  ASSERT_EQ(host.Load(u"vnSet.dll"), 0u);
  const HMODULE module = host.Module();

  InterfaceRef<vnSettings::ISettingsManager> manager;
  ASSERT_EQ(host.CreateObject(vnSettings::TALOBJECT_VNSETTINGSMGR, vnSettings::IID_SettingsManager,
                              manager.OutVoid()),
            VN_OK);
  EXPECT_EQ(host.ObjectCount(), 1);
  EXPECT_EQ(host.Owner()->AddRef(), 3);  // the host's reference and the object's
  host.Owner()->Release();
  EXPECT_FALSE(host.UnloadIfUnused());  // an object lives

  manager.Reset();
  EXPECT_EQ(host.ObjectCount(), 0);
  EXPECT_EQ(host.Owner()->AddRef(), 2);  // the object gave its reference back
  host.Owner()->Release();
  EXPECT_EQ(host.Owner()->LockModule(module), VN_OK);
  EXPECT_FALSE(host.UnloadIfUnused());  // locked
  EXPECT_EQ(host.Owner()->UnlockModule(module), VN_OK);
  EXPECT_TRUE(host.UnloadIfUnused());
  EXPECT_EQ(host.Module(), nullptr);
}

TEST_F(HostTest, SettingsCommandSetsPrintsAndDeletes) {
  EXPECT_EQ(RunHost("settings set 'Dynamic\\QTA\\Settings\\Toolbar' Count 42 --type dword").status,
            0);
  EXPECT_EQ(RunHost("settings set 'Dynamic\\QTA\\Settings\\Toolbar' Name 'a \"b\"'").status, 0);
  EXPECT_EQ(RunHost("settings set 'Dynamic\\QTA\\Settings\\Toolbar\\Sub' Blob 01,ff --type binary")
                .status,
            0);

  const Outcome got = RunHost("settings get 'dynamic\\qta\\settings\\toolbar' count");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.output, "42\n");
  const Outcome listed = RunHost("settings list 'Dynamic\\QTA\\Settings\\Toolbar'");
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.output,
            "[Dynamic\\QTA\\Settings\\Toolbar]\n"
            "\"Count\"=dword:0000002a\n"
            "\"Name\"=\"a \\\"b\\\"\"\n"
            "[Dynamic\\QTA\\Settings\\Toolbar\\Sub]\n");

  EXPECT_EQ(RunHost("settings delete 'Dynamic\\QTA\\Settings\\Toolbar' Count").status, 0);
  EXPECT_EQ(RunHost("settings get 'Dynamic\\QTA\\Settings\\Toolbar' Count").status, 1);
  EXPECT_EQ(RunHost("settings delete Dynamic").status, 0);
  EXPECT_EQ(RunHost("settings list Dynamic").status, 1);

  EXPECT_EQ(RunHost("settings set Key Name 12x --type dword").status, 2);
  EXPECT_EQ(RunHost("settings get Key").status, 2);
  EXPECT_EQ(RunHost("settings frob Key").status, 2);
}

TEST_F(HostTest, ExpandCommandPrintsTheFolderOfAMacro) {
  const Outcome expanded = RunHost("expand %QTADataDir%");
  EXPECT_EQ(expanded.status, 0);
  EXPECT_EQ(expanded.output, (machineRoot() / "data").string() + "\n");
  EXPECT_EQ(RunHost("expand %NOSUCHDIR%").status, 1);
  EXPECT_EQ(RunHost("expand").status, 2);
  EXPECT_EQ(RunHost("nosuchcommand").status, 2);
}

}  // namespace

#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "machine_root.h"
#include "winplat/winplat.h"

namespace {

TEST(MachineRoot, SetRootIsAbsoluteAndRaisesTheGeneration) {
  const std::filesystem::path previous = winplat::MachineRoot();
  const uint64_t generation = winplat::MachineRootGeneration();
  winplat::SetMachineRoot("relative/../root");
  EXPECT_EQ(winplat::MachineRoot(), std::filesystem::current_path() / "root");
  EXPECT_GT(winplat::MachineRootGeneration(), generation);
  EXPECT_EQ(winplat::MachinePath("runtime"), std::filesystem::current_path() / "root/runtime");
  winplat::SetMachineRoot(previous);
}

TEST(MachineRoot, FixtureGivesEachTestItsOwnFolderAndRemovesIt) {
  std::filesystem::path used;
  {
    vntest::ScopedMachineRoot root;
    used = root.path();
    EXPECT_EQ(winplat::MachineRoot(), used);
    const std::filesystem::path folder = winplat::MachineFolder("a/b");
    EXPECT_EQ(folder, used / "a/b");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
  }
  EXPECT_FALSE(std::filesystem::exists(used));
  EXPECT_NE(winplat::MachineRoot(), used);
}

TEST(MachineRoot, TempVariablesNameTheMachineTempFolderAndReadWithoutRegardToCase) {
  vntest::ScopedMachineRoot root;
  const std::u16string expected = winplat::Utf8ToWide((root.path() / "temp").string());
  for (const char16_t* name : {u"TEMP", u"TMP", u"temp"}) {
    WCHAR buffer[MAX_PATH];
    EXPECT_EQ(GetEnvironmentVariableW(name, buffer, MAX_PATH), expected.size());
    EXPECT_EQ(std::u16string(buffer), expected);
    EXPECT_EQ(GetEnvironmentVariableW(name, buffer, 4), expected.size() + 1);  // size needed
  }
  EXPECT_TRUE(std::filesystem::is_directory(root.path() / "temp"));
  WCHAR buffer[8];
  EXPECT_EQ(GetEnvironmentVariableW(u"VN_NO_SUCH_VARIABLE", buffer, 8), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
}

TEST(DebugOutput, MessagesAreCaptured) {
  winplat::ClearDebugMessages();
  OutputDebugStringW(u"CDelayLoader::GetRegistryHive(): returning ERROR_INTERNAL_ERROR");
  OutputDebugStringW(nullptr);
  const auto messages = winplat::DebugMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], u"CDelayLoader::GetRegistryHive(): returning ERROR_INTERNAL_ERROR");
  EXPECT_EQ(messages[1], u"");
}

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_MORE_DATA);
  std::thread([] {
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    SetLastError(ERROR_NO_MORE_ITEMS);
  }).join();
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), static_cast<HRESULT>(0x80070002));
  EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

}  // namespace

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "machine_root.h"
#include "winplat/winplat.h"

namespace {

// The folder of this test binary, where the fixture modules are built.
std::u16string BinFolder() {
  WCHAR path[MAX_PATH];
  EXPECT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  PathRemoveFileSpecW(path);
  return path;
}

std::u16string FixturePath(std::u16string_view name) {
  return winplat::PathJoin(BinFolder(), name);
}

bool Mapped(const std::u16string& path) {
  void* library = dlopen(winplat::NativePath(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (library) dlclose(library);
  return library != nullptr;
}

size_t CountMessages(std::u16string_view text) {
  const auto messages = winplat::DebugMessages();
  return static_cast<size_t>(std::count(messages.begin(), messages.end(), text));
}

TEST(Modules, RefusedAttachFailsTheLoadAndUnmaps) {
  const std::u16string path = FixturePath(u"EntryRefuses.dll");
  SetLastError(0);
  EXPECT_EQ(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
  EXPECT_FALSE(Mapped(path));
}

TEST(Modules, EntryPointSeesOneAttachAndOneDetach) {
  winplat::ClearDebugMessages();
  const std::u16string path = FixturePath(u"EntryCounts.dll");
  HMODULE first = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(first, nullptr);
  HMODULE second = LoadLibraryW(path.c_str());
  EXPECT_EQ(second, first);
  EXPECT_EQ(CountMessages(u"EntryCounts attach"), 1u);

  using Answer = int (*)();
  auto answer = reinterpret_cast<Answer>(GetProcAddress(first, "EntryCountsAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // Only the module's own exports, not those of the libraries it uses.
  EXPECT_EQ(GetProcAddress(first, "OutputDebugStringW"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

  // The module's handle is found from an address inside it.
  HMODULE found = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<const WCHAR*>(answer), &found));
  EXPECT_EQ(found, first);

  WCHAR name[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(first, name, MAX_PATH), 0u);
  EXPECT_EQ(std::u16string(name),
            winplat::Utf8ToWide(std::filesystem::canonical(winplat::NativePath(path)).string()));

  ASSERT_TRUE(FreeLibrary(second));
  EXPECT_TRUE(Mapped(path));
  EXPECT_EQ(CountMessages(u"EntryCounts detach"), 0u);
  ASSERT_TRUE(FreeLibrary(first));
  EXPECT_EQ(CountMessages(u"EntryCounts detach"), 1u);
  EXPECT_FALSE(Mapped(path));
  EXPECT_FALSE(FreeLibrary(first));
}

using ModuleSearch = vntest::MachineRootTest;

TEST_F(ModuleSearch, BareNamesAreFoundBesideTheCallerNeverInTheCurrentFolder) {
  HMODULE module = LoadLibraryW(u"EntryCounts.dll");
  ASSERT_NE(module, nullptr);
  FreeLibrary(module);

  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::copy_file(winplat::NativePath(FixturePath(u"EntryCounts.dll")),
                             machineRoot() / "CwdOnly.dll");
  std::filesystem::current_path(machineRoot());
  EXPECT_EQ(LoadLibraryW(u"CwdOnly.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  std::filesystem::current_path(previous);

  EXPECT_EQ(LoadLibraryW(FixturePath(u"NoSuchModule.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(Modules, FileNamesAreCutToTheBuffer) {
  WCHAR name[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
  ASSERT_GT(length, 4u);
  WCHAR small[4];
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(small), std::u16string(name, 3));
  EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(name), name, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace

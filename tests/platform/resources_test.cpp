#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bin_folder.h"
#include "crafted_resources.h"
#include "machine_root.h"
#include "winplat/winplat.h"

namespace {

using Entries = vntest::ResourceEntries;
using vntest::StringBlock;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

std::u16string Wide(const std::filesystem::path& path) { return winplat::Utf8ToWide(path.string()); }

std::string ResourceText(HMODULE module, const WCHAR* name, const WCHAR* type) {
  const HRSRC found = FindResourceW(module, name, type);
  if (found == nullptr) return "<missing>";
  const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
  return std::string(data, SizeofResource(module, found));
}

class Resources : public vntest::MachineRootTest {
 protected:
  // A container with resources by name and number, of named and numbered types, and the
  // strings 5016 and 5017 (block 314).
  HMODULE LoadSample() {
    vntest::WriteResourceContainer(samplePath_, {{"#23/CHROME_MANIFEST", "manifest"},
                                 {"#23/#7", "seven"},
                                 {"#10/#3", "three"},
                                 {"SKIN/TALDRIC.PNG", "png"},
                                 {"#6/#314", StringBlock({{8, u"http://example.com/"},
                                                          {9, u"Lumfind"}})}});
    return LoadLibraryExW(Wide(samplePath_).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }

  const std::filesystem::path samplePath_ = machineRoot() / "sample.loc";
};

TEST_F(Resources, AreFoundByNameAndNumberWithoutRegardToCase) {
  HMODULE module = LoadSample();
  ASSERT_NE(module, nullptr);
  struct Case {
    const WCHAR* name;
    const WCHAR* type;
    const char* expected;
  } cases[] = {
      {u"CHROME_MANIFEST", RT_HTML, "manifest"},  {u"chrome_Manifest", RT_HTML, "manifest"},
      {u"chrome_manifest", u"#23", "manifest"},   {MAKEINTRESOURCEW(7), RT_HTML, "seven"},
      {u"#7", RT_HTML, "seven"},                  {u"#3", u"#10", "three"},
      {u"taldric.png", u"skin", "png"},           {u"TALDRIC.PNG", u"Skin", "png"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResourceText(module, c.name, c.type), c.expected);

  SetLastError(0);
  EXPECT_EQ(FindResourceW(module, u"OVERLAY.XUL", RT_HTML), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(FindResourceW(module, u"CHROME_MANIFEST", RT_MENU), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  EXPECT_EQ(FindResourceW(module, u"#", RT_HTML), nullptr);
  // A found resource of one module is no resource of another.
  const HRSRC found = FindResourceW(module, u"CHROME_MANIFEST", RT_HTML);
  HMODULE other = LoadLibraryExW(Wide(samplePath_).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  EXPECT_EQ(LoadResource(other, found), nullptr);
  EXPECT_EQ(SizeofResource(other, found), 0u);
  EXPECT_TRUE(FreeLibrary(other));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(FreeLibrary(module));
}

TEST_F(Resources, StringsAreLoadedByNumber) {
  HMODULE module = LoadSample();
  ASSERT_NE(module, nullptr);
  WCHAR buffer[64];
  EXPECT_EQ(LoadStringW(module, 5016, buffer, 64), 19);
  EXPECT_EQ(std::u16string(buffer), u"http://example.com/");
  EXPECT_EQ(LoadStringW(module, 5017, buffer, 5), 4);
  EXPECT_EQ(std::u16string(buffer), u"Lumf");
  const WCHAR* inPlace = nullptr;
  EXPECT_EQ(LoadStringW(module, 5017, reinterpret_cast<WCHAR*>(&inPlace), 0), 7);
  EXPECT_EQ(std::u16string(inPlace, 7), u"Lumfind");
  // An empty member of a block and a block that does not exist.
  EXPECT_EQ(LoadStringW(module, 5018, buffer, 64), 0);
  EXPECT_EQ(LoadStringW(module, 17, buffer, 64), 0);
  FreeLibrary(module);
}

TEST_F(Resources, EnumerationListsTextsBeforeNumbersAndStopsWhenAsked) {
  HMODULE module = LoadSample();
  ASSERT_NE(module, nullptr);
  std::vector<std::u16string> seen;
  const auto describe = [](const WCHAR* id) {
    return IS_INTRESOURCE(id) ? u"#" + winplat::Utf8ToWide(std::to_string(
                                          reinterpret_cast<uintptr_t>(id)))
                              : std::u16string(id);
  };
  static std::vector<std::u16string>* sink;
  static decltype(describe)* describer;
  sink = &seen;
  describer = &describe;
  ASSERT_TRUE(EnumResourceTypesW(
      module, [](HMODULE, WCHAR* type, LONG_PTR) -> BOOL {
        sink->push_back((*describer)(type));
        return TRUE;
      },
      0));
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"SKIN", u"#6", u"#10", u"#23"}));
  seen.clear();
  ASSERT_TRUE(EnumResourceNamesW(
      module, RT_HTML, [](HMODULE, const WCHAR*, WCHAR* name, LONG_PTR) -> BOOL {
        sink->push_back((*describer)(name));
        return TRUE;
      },
      0));
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"CHROME_MANIFEST", u"#7"}));
  EXPECT_FALSE(EnumResourceNamesW(
      module, RT_HTML, [](HMODULE, const WCHAR*, WCHAR*, LONG_PTR) -> BOOL { return FALSE; }, 0));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_ENUM_USER_STOP);
  EXPECT_FALSE(EnumResourceNamesW(
      module, RT_VERSION, [](HMODULE, const WCHAR*, WCHAR*, LONG_PTR) -> BOOL { return TRUE; }, 0));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  FreeLibrary(module);
}

TEST_F(Resources, AnyRegularFileLoadsAsDataWithoutResources) {
  const std::filesystem::path plain = machineRoot() / "notes.txt";
  WriteAll(plain, "just text");
  HMODULE module = LoadLibraryExW(Wide(plain).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  WCHAR path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(module, path, MAX_PATH), 0u);
  EXPECT_EQ(std::u16string(path), Wide(plain));
  EXPECT_EQ(GetProcAddress(module, "DllEntryPoint"), nullptr);
  EXPECT_EQ(FindResourceW(module, u"X", RT_HTML), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(module));

  struct Refused {
    std::filesystem::path path;
    DWORD error;
  } refused[] = {{machineRoot(), ERROR_ACCESS_DENIED},
                 {machineRoot() / "missing.loc", ERROR_FILE_NOT_FOUND}};
  for (const Refused& r : refused) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExW(Wide(r.path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), r.error) << r.path;
  }
}

TEST_F(Resources, MalformedContainersAreRefused) {
  const std::filesystem::path path = machineRoot() / "hostile.dll";
  const std::vector<Entries> hostile = {
      {{"#0/NAME", "zero is no number"}},
      {{"#23/A/B", "three parts"}},
      {{"NOTYPE", "one part"}},
      {{"#23/#70000", "beyond 16 bits"}},
      {{"#23/name", "a"}, {"#23/NAME", "the same name in another case"}},
      // Far more inflated data than the container's size allows.
      {{"#23/BOMB", std::string(16 << 20, '\0')}},
  };
  for (const Entries& entries : hostile) {
    vntest::WriteResourceContainer(path, entries);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr)
        << entries.begin()->first;
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
  }
  // Data that fails its check, and a container cut short.
  vntest::WriteResourceContainer(path, {{"#23/PAGE", "original page text"}}, true);
  std::string bytes = ReadAll(path);
  bytes.replace(bytes.find("original"), 8, "ORIGINAL");
  WriteAll(path, bytes);
  EXPECT_EQ(LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
  WriteAll(path, bytes.substr(0, bytes.size() - 10));
  EXPECT_EQ(LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
}

TEST_F(Resources, LoadsWithoutEntryPointRunNoEntryPoint) {
  const std::u16string module = Wide(vntest::BinFolder() / "EntryCounts.dll");
  winplat::ClearDebugMessages();
  for (const DWORD flags : {LOAD_LIBRARY_AS_DATAFILE, DONT_RESOLVE_DLL_REFERENCES,
                            LOAD_LIBRARY_AS_DATAFILE | DONT_RESOLVE_DLL_REFERENCES}) {
    HMODULE loaded = LoadLibraryExW(module.c_str(), nullptr, flags);
    ASSERT_NE(loaded, nullptr) << flags;
    // Only DONT_RESOLVE_DLL_REFERENCES alone maps the code.
    EXPECT_EQ(GetProcAddress(loaded, "EntryCountsAnswer") != nullptr,
              flags == DONT_RESOLVE_DLL_REFERENCES);
    EXPECT_TRUE(FreeLibrary(loaded));
  }
  EXPECT_TRUE(winplat::DebugMessages().empty());
  // DONT_RESOLVE_DLL_REFERENCES maps a file that is no ELF module as data.
  vntest::WriteResourceContainer(machineRoot() / "templates.dll", {{"#23/OVERLAY.XUL", "xul"}});
  HMODULE templates = LoadLibraryExW(Wide(machineRoot() / "templates.dll").c_str(), nullptr,
                                     DONT_RESOLVE_DLL_REFERENCES);
  EXPECT_EQ(ResourceText(templates, u"overlay.xul", RT_HTML), "xul");
  FreeLibrary(templates);
}

TEST_F(Resources, ProductVersionIsReadThroughTheTranslation) {
  const std::filesystem::path path = machineRoot() / "component.dll";
  vntest::WriteResourceContainer(path, {{"#16/#1", "Translation=0407 04E4\r\nFileVersion=2.1\nProductVersion=2.1.0.7\n"}});
  DWORD handle = 7;
  const DWORD size = GetFileVersionInfoSizeW(Wide(path).c_str(), &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::vector<uint8_t> block(size);
  EXPECT_FALSE(GetFileVersionInfoW(Wide(path).c_str(), 0, size - 1, block.data()));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  ASSERT_TRUE(GetFileVersionInfoW(Wide(path).c_str(), 0, size, block.data()));

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  WORD pair[2];
  std::memcpy(pair, value, sizeof pair);
  EXPECT_EQ(pair[0], 0x0407);
  EXPECT_EQ(pair[1], 0x04E4);
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040704e4\\ProductVersion", &value,
                             &length));
  EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(value)), u"2.1.0.7");
  EXPECT_EQ(length, 8u);
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\ProductVersion", &value,
                              &length));
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040704E4\\Comments", &value,
                              &length));

  struct Case {
    std::string version;  // empty: no version resource
    DWORD error;
  } failing[] = {{"", ERROR_RESOURCE_TYPE_NOT_FOUND},
                 {"ProductVersion 1.0", ERROR_INVALID_DATA},
                 {"Translation=04X9 04B0\nProductVersion=1.0", ERROR_INVALID_DATA}};
  for (const Case& c : failing) {
    Entries entries = {{"#23/PAGE", "page"}};
    if (!c.version.empty()) entries["#16/#1"] = c.version;
    vntest::WriteResourceContainer(path, entries);
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeW(Wide(path).c_str(), &handle), 0u) << c.version;
    EXPECT_EQ(GetLastError(), c.error) << c.version;
  }
}

}  // namespace

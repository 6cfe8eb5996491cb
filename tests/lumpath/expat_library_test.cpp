// Loading the parser module: a missing module is looked for again on the next use, a
// module without one of its functions is never tried again, and the process-wide parser
// comes from this module's own folder with nothing exported beyond its ten functions.
#include "voradacomm/expat_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bin_folder.h"
#include "machine_root.h"
#include "voradacomm/expat_store_node.h"
#include "winplat/modules.h"
#include "winplat/text.h"

namespace {

namespace fs = std::filesystem;
using lumpath::ExpatLibrary;
using lumpath::ExpatStoreNode;
using vntest::BinFolder;

constexpr char16_t kDocument[] = u"<r><c>1</c></r>";

class ExpatLibraryTest : public vntest::MachineRootTest {
 protected:
  void SetUp() override { fs::create_directories(folder_); }

  // A library that loads qtParse.dll from this test's folder, counting its lookups.
  ExpatLibrary MakeLibrary() {
    return ExpatLibrary([this](std::u16string* folder) {
      ++lookups_;
      *folder = winplat::Utf8ToWide(folder_.string());
      return true;
    });
  }
  // Puts a copy of `module` into the folder as qtParse.dll, replacing what is there
  // (a loaded copy keeps its file).
  void Install(const fs::path& module) {
    fs::remove(folder_ / "qtParse.dll");
    fs::copy_file(module, folder_ / "qtParse.dll");
  }
  static bool ParseWith(ExpatLibrary& library) {
    ExpatStoreNode node(library);
    return node.Parse(kDocument, sizeof kDocument - sizeof(char16_t)) && node.GetName() == u"r";
  }

  const fs::path folder_ = machineRoot() / "parser";
  int lookups_ = 0;
};

TEST_F(ExpatLibraryTest, AMissingModuleIsLookedForAgainOnTheNextUse) {
  ExpatLibrary library = MakeLibrary();
  EXPECT_FALSE(ParseWith(library));
  EXPECT_FALSE(ParseWith(library));
  EXPECT_EQ(lookups_, 2);

  Install(BinFolder() / "qtParse.dll");
  EXPECT_TRUE(ParseWith(library));
  EXPECT_TRUE(ParseWith(library));
  EXPECT_EQ(lookups_, 3) << "a loaded module stays loaded";
}

TEST_F(ExpatLibraryTest, AModuleWithoutOneFunctionFailsForGood) {
  ExpatLibrary library = MakeLibrary();
  Install(BinFolder() / "lumpath_fixtures" / "missing-function" / "qtParse.dll");
  EXPECT_FALSE(ParseWith(library));

  Install(BinFolder() / "qtParse.dll");
  EXPECT_FALSE(ParseWith(library));
  EXPECT_EQ(library.Functions(), nullptr);
  EXPECT_EQ(lookups_, 1);
}

TEST_F(ExpatLibraryTest, AFolderThatCannotBeFoundIsLookedForAgain) {
  int lookups = 0;
  ExpatLibrary library([&lookups](std::u16string*) { return ++lookups < 0; });
  EXPECT_EQ(library.Functions(), nullptr);
  EXPECT_EQ(library.Functions(), nullptr);
  EXPECT_EQ(lookups, 2);
}

TEST_F(ExpatLibraryTest, TheProcessParserComesFromThisModulesFolderWithTenFunctionsOnly) {
  EXPECT_NE(lumpath::ProcessExpatLibrary().Functions(), nullptr);

  const std::u16string path = winplat::Utf8ToWide((BinFolder() / "qtParse.dll").string());
  const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, 0);
  ASSERT_NE(module, nullptr);
  for (const char* absent : {"XML_SetExternalEntityRefHandler", "XML_SetParamEntityParsing",
                             "XML_SetBillionLaughsAttackProtectionMaximumAmplification",
                             "XML_StopParser", "XML_ParserCreateNS"}) {
    EXPECT_EQ(GetProcAddress(module, absent), nullptr) << absent;
  }
  EXPECT_NE(GetProcAddress(module, "XML_GetCurrentByteIndex"), nullptr);
  FreeLibrary(module);
}

}  // namespace

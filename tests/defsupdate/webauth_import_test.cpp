// The WebAuth import over the settings store of vnSet.dll: the sample files fill exactly
// their three keys and the statistic; a file that cannot be read changes nothing of its
// key; failures stop the import; sections may name other keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "defs_fixture.h"
#include "defsupdate/webauth_import.h"
#include "framework/vnSet/settings_store.h"
#include "framework_switches.h"
#include "vns_files.h"
#include "winplat/format.h"

namespace {

// Every key of the machine-wide store with its values as text, by key.
using StoreDump = std::map<std::u16string, std::vector<std::u16string>>;

// Walks the key tree depth first from `key` and calls itself for each subkey. The root, named by
// the empty string, is listed but not read. Value texts keep the order in which ReadKey returns
// them, and the tests compare vectors, so a change of order there shows up as a failure.
void DumpKey(vnset::SettingsStore& store, const std::u16string& key, StoreDump& dump) {
  std::vector<vnset::SettingsValue> values;
  if (!key.empty() && store.ReadKey(u"", key, &values) >= 0) {
    // The entry is made before the loop over the values, so a key that exists without values
    // appears as an empty vector, while a key that cannot be read gets no entry. The tests tell
    // the two apart with count().
    std::vector<std::u16string>& texts = dump[key];
    for (const vnset::SettingsValue& value : values) {
      std::u16string text = value.name + u"=";
      switch (value.type) {
        case vnset::SettingsValue::Type::kString:
          // Quotes and backslashes inside the text are not escaped, so a text holding "Web" in
          // quotes appears with bare inner quotes in the expected strings.
          text += u"\"" + value.text + u"\"";
          break;
        case vnset::SettingsValue::Type::kDword:
          text += winplat::FormatW(u"dword:%u", value.dword);
          break;
        case vnset::SettingsValue::Type::kBinary:
          text += u"hex:";
          // Two lower-case digits per byte without separators: 01 00 00 80 becomes hex:01000080,
          // and a value without bytes leaves just "hex:".
          for (const uint8_t byte : value.bytes) text += winplat::FormatW(u"%02x", byte);
          break;
      }
      texts.push_back(text);
    }
  }
  std::vector<std::u16string> subkeys;
  if (store.ListSubKeys(u"", key, &subkeys) < 0) return;
  for (const std::u16string& subkey : subkeys) {
    // Children of the root take their bare name and deeper ones are joined with a backslash: "QTA"
    // and "Elsewhere" give "QTA\Elsewhere". With no leading backslash the results match the key
    // constants below.
    DumpKey(store, key.empty() ? subkey : key + u"\\" + subkey, dump);
  }
}

// Opens the store anew on each call. If that fails the test is marked as failed and an empty dump
// is returned; EXPECT is used because ASSERT cannot return from a function with a result.
StoreDump Dump() {
  StoreDump dump;
  const std::shared_ptr<vnset::SettingsStore> store = vnset::SettingsStore::OpenMachineStore();
  EXPECT_NE(store, nullptr);
  if (store) DumpKey(*store, u"", dump);
  return dump;
}

constexpr char16_t kBrand[] = u"QTA\\WebAuth_BrandDomains";
constexpr char16_t kRoots[] = u"QTA\\WebAuth_Trusted_RootCerts_SHA1";
constexpr char16_t kProperties[] = u"QTA\\WebAuth_DataProperties";
constexpr char16_t kStatistics[] = u"Dynamic\\QTA\\Settings\\Statistics";

// Gives each test a definitions folder under the machine root and helpers to fill it, to seed the
// store and to run the import. The usual order is CopySamples, then Seed or a changed file, then
// Import, then Dump.
class WebAuthImportTest : public vntest::DefsTest {
 protected:
  WebAuthImportTest() : DefsTest({"vnSet.dll"}) {}
  void SetUp() override {
    DefsTest::SetUp();
    // An optional lets the service wait for the base SetUp; a plain member would be constructed
    // together with the fixture, before SetUp runs.
    service_.emplace();
    std::filesystem::create_directories(defs_);
  }

  void CopySamples() {
    // Overwrites files already there, so a test that replaces or removes a sample must do so after
    // this call.
    for (const char* name : {"WebAuth_BrandDomains.vns", "WebAuth_Trusted_RootCerts_SHA1.vns",
                             "WebAuth_DataProperties.vns"}) {
      std::filesystem::copy_file(std::filesystem::path(VN_SAMPLE_DEFS_DIR) / name, defs_ / name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  // Puts one DWORD into `key` of the store.
  void Seed(const std::u16string& key, const std::u16string& name) {
    const std::shared_ptr<vnset::SettingsStore> store = vnset::SettingsStore::OpenMachineStore();
    vnset::SettingsChange change;
    change.value.name = name;
    change.value.type = vnset::SettingsValue::Type::kDword;
    // The 1 shows up in a dump as `name=dword:1`, which is how tests recognise a seeded value that
    // survived.
    change.value.dword = 1;
    ASSERT_EQ(store->Apply(u"", key, {change}), VN_OK);
  }
  HRESULT Import() { return ImportWebAuthData(vntest::Wide(defs_).c_str()); }

  std::optional<vntest::ScopedSettingsService> service_;  // once the core module is bound
  const std::filesystem::path defs_ = machineRoot() / "defs";
};

TEST_F(WebAuthImportTest, TheSamplesFillExactlyTheirKeysAndTheStatistic) {
  CopySamples();
  // The seeded value must be gone afterwards: the import replaces what the brand key held instead
  // of adding to it.
  Seed(kBrand, u"stale.example");
  ASSERT_EQ(Import(), S_OK);
  // The statistic is 4 because the brand key ends up with four values; root certificates and
  // properties do not count.
  const StoreDump expected = {
      {kBrand,
       {u"examplebank.com=dword:1", u"shop.example.net=dword:1", u"mail.example.org=dword:2",
        u"pay.example=dword:3"}},
      {kRoots,
       {u"Example Root CA 1=hex:5fb7ee0633e259dbad0c4c9ae6d38f1a61c7dc25",
        u"Example Root CA 2=hex:d4de20d05e66fc53fe1a50882c78db2852cae474"}},
      {kProperties,
       {u"DataVersion=\"2024.03.07\"", u"Publisher=\"Definitions team \"Web\" \\ authentication\"",
        u"MinimumSiteScore=dword:10", u"CheckFlags=hex:01000080"}},
      {kStatistics, {u"AntiPhishingConfigNumWebAuthSites=dword:4"}},
  };
  StoreDump dump = Dump();
  // These keys exist only as the path to the expected ones. They must hold no values, and they are
  // erased so that the map comparison below can be exact. The lookup would create a missing
  // parent, and the erase removes that entry too.
  for (const auto& parent : {u"QTA", u"Dynamic", u"Dynamic\\QTA", u"Dynamic\\QTA\\Settings"}) {
    EXPECT_TRUE(dump[parent].empty());
    dump.erase(parent);
  }
  EXPECT_EQ(dump, expected);
}

TEST_F(WebAuthImportTest, AFileThatCannotBeReadLeavesItsKeyAndStopsTheImport) {
  CopySamples();
  Seed(kRoots, u"old root");
  Seed(kProperties, u"old property");
  // This file comes second in the import order. The brand key before it is therefore already
  // filled, its own key and the properties key after it keep their seeded values, and the
  // statistic is not written.
  vntest::WriteBytes(defs_ / "WebAuth_Trusted_RootCerts_SHA1.vns", "[\\QTA\\WebAuth_Trusted]\n");
  EXPECT_EQ(Import(), E_UNEXPECTED);
  StoreDump dump = Dump();
  EXPECT_EQ(dump[kBrand].size(), 4u);
  EXPECT_EQ(dump[kRoots], std::vector<std::u16string>{u"old root=dword:1"});
  EXPECT_EQ(dump[kProperties], std::vector<std::u16string>{u"old property=dword:1"});
  // count() is used because operator[] would create the entry it is asked about.
  EXPECT_EQ(dump.count(kStatistics), 0u);
}

TEST_F(WebAuthImportTest, AMissingFirstFileChangesNothing) {
  CopySamples();
  std::filesystem::remove(defs_ / "WebAuth_BrandDomains.vns");
  Seed(kBrand, u"kept");
  // Taken after Seed, so the comparison covers the seeded value as well as the absence of new
  // keys.
  const StoreDump before = Dump();
  EXPECT_EQ(Import(), E_UNEXPECTED);
  EXPECT_EQ(Dump(), before);
  // A null folder is told apart from a file that cannot be read by its own result code.
  EXPECT_EQ(ImportWebAuthData(nullptr), E_INVALIDARG);
}

TEST_F(WebAuthImportTest, AWriteTheStoreRefusesFailsTheFile) {
  CopySamples();
  // The refused value is one of the brand values, so the first file fails. Import reports
  // E_UNEXPECTED, not the store's own code, and the keys of the later files are never created.
  vntest::SwitchSettingsFailure("PutDword", "*", "shop.example.net",
                                static_cast<uint32_t>(VN_E_FAIL));
  EXPECT_EQ(Import(), E_UNEXPECTED);
  StoreDump dump = Dump();
  EXPECT_EQ(dump.count(kRoots), 0u);
  EXPECT_EQ(dump.count(kStatistics), 0u);
}

TEST_F(WebAuthImportTest, SectionsMayNameOtherKeysAndAnEmptiedBrandKeyCountsZero) {
  CopySamples();
  Seed(kBrand, u"stale.example");
  // The replaced brand file has no section for the brand key, yet the seeded value there must
  // still go. The statistic is then written as 0 instead of being left out, and the blob without
  // bytes is kept as a value of its own.
  vntest::WriteVnsFile(defs_ / "WebAuth_BrandDomains.vns",
                       u"[\\QTA\\Elsewhere]\r\n\"moved\"=\"here\"\r\n\"blob\"=hex:\r\n");
  ASSERT_EQ(Import(), S_OK);
  StoreDump dump = Dump();
  EXPECT_TRUE(dump[kBrand].empty());
  EXPECT_EQ(dump[u"QTA\\Elsewhere"],
            (std::vector<std::u16string>{u"moved=\"here\"", u"blob=hex:"}));
  EXPECT_EQ(dump[kStatistics],
            std::vector<std::u16string>{u"AntiPhishingConfigNumWebAuthSites=dword:0"});
}

}  // namespace

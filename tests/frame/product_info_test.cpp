// qt::CProductInfo: the edition named by the install-cache folder, the sibling product's
// layout that selects the second name of one edition, and the search-features mark.
#include "frame/product_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/ref_ptr.h"
#include "frame/settings_manager_helper.h"
#include "framework_switches.h"
#include "loader_test_support.h"

namespace {

using vntest::BinFolder;

// {3B8D5E27-A4C1-4F06-B9E2-71D04A6C83F5}, the product information's unit.
constexpr GUID kProductInfoUnit = {
    0x3B8D5E27, 0xA4C1, 0x4F06, {0xB9, 0xE2, 0x71, 0xD0, 0x4A, 0x6C, 0x83, 0xF5}};
// The identifier of the edition with a second name, and its names.
constexpr char kPartnerId[] = "3D5B1F73";

class ProductInfoTest : public vntest::CoreBoundTest {
 protected:
  static void UseEdition(const std::string& id) {
    vntest::ConfigureCoreModule("INSTALLCACHEDIR", "installcache/" + id + "/cache");
  }

  // Stores the sibling product's layout in the machine-wide store.
  static void StoreLayout(const char16_t* layout) {
    vnSettings::CSettingsManagerHelper helper;
    CRefPtr<vnSettings::ISettingsManager> manager;
    ASSERT_EQ(helper.Create(manager.Receive()), VN_OK);
    CRefPtr<vnSettings::ISettings> settings;
    ASSERT_EQ(manager->CreateSettings(u"ZPH\\Support\\ProductInformation", settings.Receive()),
              VN_OK);
    ASSERT_EQ(settings->PutString(u"LayoutType", layout), VN_OK);
    ASSERT_EQ(manager->PutSettings(settings.Get()), VN_OK);
  }
};

TEST_F(ProductInfoTest, EditionFollowsTheInstallCacheFolderWithoutRegardToCase) {
  struct Case {
    const char* id;
    const char16_t* edition;
  };
  const Case cases[] = {
      {"00000000", u"Standard"},  // the machine root's default
      {"0a1f3c52", u"Premium"},  {"5F3D9B15", u"Education"}, {"5F3D9B1", u""}, {"FFFFFFFF", u""},
  };
  for (const Case& c : cases) {
    UseEdition(c.id);
    qt::CProductInfo info;
    EXPECT_EQ(info.GetEdition(), c.edition) << c.id;
  }
}

TEST_F(ProductInfoTest, AFoundEditionIsKeptAndAnEmptyOneLookedUpAgain) {
  vntest::ConfigureCoreModule("INSTALLCACHEDIR", "");
  qt::CProductInfo info;
  {
    vntest::ScopedTraceSink traces;
    EXPECT_EQ(info.GetEdition(), u"");
    EXPECT_EQ(traces.Numbers(kProductInfoUnit), std::vector<uint16_t>{24});
  }
  UseEdition("FFFFFFFF");
  EXPECT_EQ(info.GetEdition(), u"");
  UseEdition("0A1F3C52");
  EXPECT_EQ(info.GetEdition(), u"Premium");
  UseEdition("00000000");
  EXPECT_EQ(info.GetEdition(), u"Premium");
}

TEST_F(ProductInfoTest, TheSiblingLayoutSelectsTheSecondName) {
  UseEdition(kPartnerId);
  {
    vntest::ScopedTraceSink traces;  // the settings service does not run
    qt::CProductInfo info;
    EXPECT_EQ(info.GetEdition(), u"Partner");
    EXPECT_EQ(traces.Numbers(kProductInfoUnit), std::vector<uint16_t>{25});
  }
  vntest::ScopedSettingsService service;
  vntest::Trust(BinFolder() / "vnSet.dll");
  {
    vntest::ScopedTraceSink traces;  // no layout stored yet
    qt::CProductInfo info;
    EXPECT_EQ(info.GetEdition(), u"Partner");
    EXPECT_EQ(traces.Numbers(kProductInfoUnit), std::vector<uint16_t>{26});
  }
  struct Case {
    const char16_t* layout;
    const char16_t* edition;
  };
  const Case cases[] = {
      {u"partnerzph", u"PartnerZPH"},
      {u"Classic", u"Partner"},
      {u"PartnerZPH-Classic", u"Partner"},
  };
  for (const Case& c : cases) {
    StoreLayout(c.layout);
    qt::CProductInfo info;
    EXPECT_EQ(info.GetEdition(), c.edition) << winplat::WideToUtf8(c.layout);
  }
  // A layout longer than its 127 characters is not read.
  StoreLayout(std::u16string(200, u'x').c_str());
  vntest::ScopedTraceSink traces;
  qt::CProductInfo info;
  EXPECT_EQ(info.GetEdition(), u"Partner");
  EXPECT_EQ(traces.Numbers(kProductInfoUnit), std::vector<uint16_t>{27});
}

TEST(ProductEditions, FourEditionsTurnTheSearchFeaturesOff) {
  for (const char16_t* edition : {u"Suite", u"enterprise", u"EDUCATION", u"PartnerZPH"}) {
    EXPECT_TRUE(qt::CProductInfo::TurnsSearchOff(edition)) << winplat::WideToUtf8(edition);
  }
  for (const char16_t* edition : {u"Standard", u"Partner", u"", u"Unknown"}) {
    EXPECT_FALSE(qt::CProductInfo::TurnsSearchOff(edition)) << winplat::WideToUtf8(edition);
  }
}

}  // namespace

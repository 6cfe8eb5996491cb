// CSettingsHelper over the settings manager of vnSet.dll: initialisation and the user's
// registration, string and DWORD values of the machine-wide store, and the refusals of
// its string reads.
#include "Include/qtSettingsHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocation_probe.h"
#include "fake_settings_keys.h"
#include "frame/ref_ptr.h"
#include "framework_switches.h"
#include "loader_test_support.h"
#include "slot_probe.h"
#include "winplat/user.h"

namespace {

using vntest::BinFolder;

// {E1F6A83D-2C57-4B90-8A4E-36D7C0B925E8}, the settings helper's unit.
constexpr GUID kSettingsHelperUnit = {
    0xE1F6A83D, 0x2C57, 0x4B90, {0x8A, 0x4E, 0x36, 0xD7, 0xC0, 0xB9, 0x25, 0xE8}};
constexpr char16_t kConfigKey[] = u"Dynamic\\QTA\\Config\\Lumora\\Config";
// {2D7C4A19-8E35-4B62-9F0D-7A1E6C3B58F4}, the unit of the error reports.
constexpr GUID kErrorReportUnit = {
    0x2D7C4A19, 0x8E35, 0x4B62, {0x9F, 0x0D, 0x7A, 0x1E, 0x6C, 0x3B, 0x58, 0xF4}};

class SettingsHelperTest : public vntest::CoreBoundTest {
 protected:
  void SetUp() override {
    vntest::CoreBoundTest::SetUp();
    vntest::Trust(BinFolder() / "vnSet.dll");
  }
};

TEST_F(SettingsHelperTest, NothingWorksUntilInitializeReachesTheManager) {
  CSettingsHelper settings;
  {
    vntest::ScopedTraceSink traces;
    EXPECT_EQ(settings.Initialize(), E_FAIL);  // the service does not run
    CRefPtr<vnSettings::ISettings> object;
    EXPECT_EQ(settings.GetSettings(kConfigKey, object.Receive()), E_FAIL);
    EXPECT_EQ(settings.CreateSettings(kConfigKey, object.Receive()), E_FAIL);
    EXPECT_EQ(traces.Numbers(kSettingsHelperUnit), (std::vector<uint16_t>{25, 10, 11}));
  }
  vntest::ScopedSettingsService service;
  ASSERT_EQ(settings.Initialize(), S_OK);
  EXPECT_EQ(settings.Initialize(), S_OK);
}

// The object base's three slots, then the settings operations; slot 4 is not implemented.
TEST_F(SettingsHelperTest, SlotsAreTheObjectBaseThenTheSettingsOperations) {
  using vntest::SlotOf;
  EXPECT_EQ(SlotOf(&CSettingsHelper::PostConstruct), 1u);
  EXPECT_EQ(SlotOf(&CSettingsHelper::PreDestroy), 2u);
  EXPECT_EQ(SlotOf(&CSettingsHelper::Initialize), 3u);
  EXPECT_EQ(SlotOf(&CSettingsHelper::NotImplemented), 4u);
  EXPECT_EQ(SlotOf(&CSettingsHelper::GetSettingsScoped), 5u);
  EXPECT_EQ(SlotOf(&CSettingsHelper::CreateSettingsScoped), 6u);
  EXPECT_EQ(SlotOf(&CSettingsHelper::PutSettings), 7u);
  EXPECT_EQ(SlotOf(&CSettingsHelper::KeyOperation), 8u);
  EXPECT_EQ(SlotOf(&CSettingsHelper::EnumSubKeys), 9u);
  CSettingsHelper settings;
  CSettingsHelperTemplate<ITalBaseImpl<CTalThreadSafeRefCount>>& table = settings;
  EXPECT_EQ(table.NotImplemented(), E_NOTIMPL);
}

TEST_F(SettingsHelperTest, InitializeRegistersTheCurrentUser) {
  vntest::ScopedSettingsService service;
  CSettingsHelper settings;
  ASSERT_EQ(settings.Initialize(), S_OK);
  char16_t name[260];
  DWORD chars = 260;
  ASSERT_TRUE(GetUserNameW(name, &chars));
  // The user's store exists now: a settings object of it can be made and stored.
  CRefPtr<vnSettings::ISettings> object;
  EXPECT_EQ(settings.CreateSettingsScoped(true, u"Toolbar", object.Receive()), S_OK);
  EXPECT_EQ(settings.GetSettingsScoped(true, u"Toolbar", object.Receive()), VN_OK);

  // A user the manager refuses to register is only traced.
  vntest::SwitchSettingsFailure("FindUser", "*", "*", static_cast<uint32_t>(VN_E_FAIL));
  vntest::SwitchSettingsFailure("CreateUser", "*", "*", static_cast<uint32_t>(VN_E_FAIL));
  CSettingsHelper unregistered;
  vntest::ScopedTraceSink traces;
  EXPECT_EQ(unregistered.Initialize(), S_OK);
  EXPECT_EQ(traces.Numbers(kSettingsHelperUnit), std::vector<uint16_t>{28});
}

TEST_F(SettingsHelperTest, StringsAndDwordsOfTheMachineStore) {
  vntest::ScopedSettingsService service;
  CSettingsHelper settings;
  ASSERT_EQ(settings.Initialize(), S_OK);
  ASSERT_EQ(settings.PutString(kConfigKey, u"ServerIP", u"ratings.example:8080"), S_OK);
  std::u16string text;
  ASSERT_EQ(settings.GetString(kConfigKey, u"ServerIP", &text), S_OK);
  EXPECT_EQ(text, u"ratings.example:8080");
  ASSERT_EQ(settings.PutString(kConfigKey, u"Empty", u""), S_OK);
  ASSERT_EQ(settings.GetString(kConfigKey, u"Empty", &text), S_OK);
  EXPECT_EQ(text, u"");

  CRefPtr<vnSettings::ISettings> object;
  ASSERT_EQ(settings.CreateSettings(u"DWIX", object.Receive()), S_OK);
  ASSERT_EQ(object->PutDword(u"ZorrelEnabled", 1), VN_OK);
  ASSERT_EQ(settings.PutSettings(object.Get()), VN_OK);
  // The manager's own success code passes through unchanged.
  EXPECT_EQ(settings.GetSettings(u"DWIX", object.Receive()), VN_OK);
  uint32_t value = 0;
  EXPECT_EQ(settings.GetDword(u"DWIX", u"ZorrelEnabled", &value), S_OK);
  EXPECT_EQ(value, 1u);

  EXPECT_EQ(settings.KeyOperation(u"DWIX"), VN_OK);
  EXPECT_EQ(settings.KeyOperation(u"Missing"), VN_E_SETTINGS_NOT_FOUND);
  CRefPtr<vnSettings::ISettingsEnum> subkeys;
  EXPECT_EQ(settings.EnumSubKeys(u"Dynamic\\QTA", subkeys.Receive()), S_OK);

  vntest::ScopedTraceSink traces;
  EXPECT_EQ(settings.GetString(kConfigKey, u"Missing", &text), E_FAIL);
  EXPECT_EQ(settings.GetDword(u"DWIX", u"Missing", &value), E_FAIL);
  EXPECT_EQ(settings.GetDword(u"Missing", u"ZorrelEnabled", &value), VN_E_SETTINGS_NOT_FOUND);
  EXPECT_EQ(settings.EnumSubKeys(u"Missing", subkeys.Receive()), E_FAIL);
  EXPECT_EQ(traces.Numbers(kSettingsHelperUnit), (std::vector<uint16_t>{12, 15, 31}));
}

TEST_F(SettingsHelperTest, GetStringGoesOnOnlyAfterASaneSizeProbe) {
  vntest::ScopedSettingsService service;
  {
    CSettingsHelper settings;
    ASSERT_EQ(settings.Initialize(), S_OK);
    ASSERT_EQ(settings.PutString(kConfigKey, u"ServerIP", u"ratings.example"), S_OK);
    vntest::SwitchSettingsFailure("GetString", "*", "ServerIP", static_cast<uint32_t>(VN_E_FAIL));
    std::u16string text;
    EXPECT_EQ(settings.GetString(kConfigKey, u"ServerIP", &text), E_FAIL);
  }

  // A manager that claims a string of 2^31 characters: refused without allocating it.
  const std::filesystem::path folder = winplat::MachineFolder("framework-bin");
  for (const std::filesystem::path& module :
       {vntest::FixtureFolder("fake-settings") / "vnSet.dll", BinFolder() / "vnVrTrst.dll"}) {
    std::filesystem::copy_file(module, folder / module.filename());
  }
  vntest::Trust(folder / "vnSet.dll");
  vntest::ConfigureCoreModule("FrameworkDirectory", folder.string());
  CSettingsHelper settings;
  ASSERT_EQ(settings.Initialize(), S_OK);
  vntest::ScopedTraceSink traces;
  std::u16string text;
  EXPECT_EQ(settings.GetString(fixture::kHugeStringKey, u"Content", &text), E_FAIL);
  EXPECT_EQ(settings.GetString(fixture::kNullSettingsKey, u"Content", &text), E_FAIL);
  EXPECT_EQ(traces.Numbers(kSettingsHelperUnit), (std::vector<uint16_t>{12, 13}));
}

// A guarded operation that runs out of memory reports an error record that names the
// helper's source unit and the operation's own line, and gives E_OUTOFMEMORY; the helper
// works on afterwards.
TEST_F(SettingsHelperTest, AnAllocationFailureIsRecordedWithTheOperationsLine) {
  vntest::ScopedSettingsService service;
  CSettingsHelper settings;
  ASSERT_EQ(settings.Initialize(), S_OK);
  const std::u16string longText(3000, u'x');
  ASSERT_EQ(settings.PutString(kConfigKey, u"Text", longText.c_str()), S_OK);
  std::u16string text;
  vntest::ScopedTraceSink traces;
  {
    // The buffer GetString reads the value into, with its terminator: the second of that
    // size, after the settings manager's copy for the size probe.
    vntest::ScopedAllocationFailure failure((longText.size() + 1) * sizeof(char16_t), 2);
    EXPECT_EQ(settings.GetString(kConfigKey, u"Text", &text), E_OUTOFMEMORY);
    EXPECT_TRUE(failure.Failed());
  }
  const std::vector<uint8_t> expected = vntest::TraceTextBytes(
      u"std::bad_alloc (19): std::bad_alloc at ..\\..\\Include\\qtSettingsHelper(104)");
  bool traced = false;
  for (const winplat::TraceRecord& record : traces.Records(kErrorReportUnit)) {
    traced = traced || (record.number == 12 && record.arguments.size() == 2 &&
                        record.arguments[1] == expected);
  }
  EXPECT_TRUE(traced);
  EXPECT_EQ(settings.GetString(kConfigKey, u"Text", &text), S_OK);
  EXPECT_EQ(text, longText);
}

}  // namespace

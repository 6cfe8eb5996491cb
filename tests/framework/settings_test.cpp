#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "child_process.h"
#include "framework_switches.h"
#include "settings_fixture.h"
#include "winplat/text.h"

namespace {

using vnSettings::ISettings;

constexpr char16_t kKey[] = u"Dynamic\\QTA\\Settings\\Statistics";

TEST_F(SettingsTest, GetStringAnswersMoreDataWithTheSizeNeeded) {
  struct Case {
    const char16_t* text;
    bool withBuffer;
    uint32_t offered;
    VNRESULT result;
    uint32_t size;
  };
  const Case cases[] = {
      {u"abc", false, 0, VN_E_SETTINGS_MORE_DATA, 4},
      {u"", false, 0, VN_E_SETTINGS_MORE_DATA, 1},
      {u"abc", false, 100, VN_E_SETTINGS_MORE_DATA, 4},  // null buffer, whatever the size
      {u"abc", true, 3, VN_E_SETTINGS_MORE_DATA, 4},
      {u"abc", true, 4, VN_OK, 4},
      {u"", true, 1, VN_OK, 1},
  };
  for (const Case& c : cases) {
    InterfaceRef<ISettings> settings;
    ASSERT_EQ(manager_->CreateSettings(kKey, settings.Out()), VN_OK);
    ASSERT_EQ(settings->PutString(u"Name", c.text), VN_OK);
    char16_t buffer[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
    uint32_t size = c.offered;
    EXPECT_EQ(settings->GetString(u"Name", c.withBuffer ? buffer : nullptr, &size), c.result)
        << "text '" << winplat::WideToUtf8(c.text) << "' offered " << c.offered;
    EXPECT_EQ(size, c.size);
    if (c.result == VN_OK) {
      EXPECT_EQ(std::u16string(buffer), c.text);
    }
  }
}

TEST_F(SettingsTest, ChangesTakeEffectOnlyThroughPutSettings) {
  PutDword(kKey, u"Count", 1);

  InterfaceRef<ISettings> changed;
  ASSERT_EQ(manager_->GetSettings(kKey, changed.Out()), VN_OK);
  ASSERT_EQ(changed->PutDword(u"Count", 2), VN_OK);
  ASSERT_EQ(changed->PutString(u"Added", u"new"), VN_OK);
  InterfaceRef<vnSettings::ISettingsReset> reset;
  ASSERT_EQ(changed->QueryInterface(&vnSettings::IID_SettingsReset, reset.OutVoid()), VN_OK);

  uint32_t value = 0;
  EXPECT_EQ(changed->GetDword(u"Count", &value), VN_OK);  // the object sees its change
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(ReadDword(kKey, u"Count", &value), VN_OK);  // the store does not
  EXPECT_EQ(value, 1u);
  uint32_t size = 0;
  InterfaceRef<ISettings> fresh;
  ASSERT_EQ(manager_->GetSettings(kKey, fresh.Out()), VN_OK);
  EXPECT_EQ(fresh->GetString(u"Added", nullptr, &size), VN_E_SETTINGS_NOT_FOUND);

  ASSERT_EQ(manager_->PutSettings(changed.get()), VN_OK);
  EXPECT_EQ(ReadDword(kKey, u"Count", &value), VN_OK);
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(fresh->GetDword(u"Count", &value), VN_OK);  // an older snapshot stays as it was
  EXPECT_EQ(value, 1u);

  // A deletion and a Clear also wait for the put.
  ASSERT_EQ(reset->DeleteValue(u"Count"), VN_OK);
  EXPECT_EQ(ReadDword(kKey, u"Count", &value), VN_OK);
  ASSERT_EQ(reset->Clear(), VN_OK);
  ASSERT_EQ(manager_->PutSettings(reset.get(), 1), VN_OK);
  value = 7;
  EXPECT_EQ(ReadDword(kKey, u"Count", &value), VN_E_SETTINGS_NOT_FOUND);
  EXPECT_EQ(value, 7u);  // untouched
}

TEST_F(SettingsTest, ValuesPersistAcrossProcesses) {
  manager_.Reset();  // no database connection may cross the fork
  vntest::ChildProcess child([this](vntest::ChildChannel& channel) {
    InterfaceRef<vnSettings::ISettingsManager6> manager;
    if (OpenManager(manager) < 0) return 1;
    InterfaceRef<ISettings> settings;
    if (manager->CreateSettings(u"\\QTA\\WebAuth_BrandDomains", settings.Out()) < 0) return 2;
    if (settings->PutDword(u"FromChild", 42) < 0) return 3;
    if (manager->PutSettings(settings.get()) < 0) return 4;
    channel.Report("stored");
    return 0;
  });
  EXPECT_EQ(child.NextReport(vntest::kPatience), "stored");
  ASSERT_EQ(child.Join(), 0);

  ASSERT_EQ(OpenManager(manager_), VN_OK);
  uint32_t value = 0;
  EXPECT_EQ(ReadDword(u"qta\\webauth_branddomains\\", u"fromchild", &value), VN_OK);
  EXPECT_EQ(value, 42u);
}

TEST_F(SettingsTest, KeysAndValuesAreFoundWithoutRegardToCase) {
  PutDword(u"\\QTA\\WebAuth_DataProperties", u"Sites", 3);
  uint32_t value = 0;
  EXPECT_EQ(ReadDword(u"qta\\\\WEBAUTH_dataproperties\\", u"SITES", &value), VN_OK);
  EXPECT_EQ(value, 3u);
  EXPECT_EQ(manager_->QueryKey(u"QTA", 0), VN_OK);  // parents are created with the key
  EXPECT_EQ(manager_->QueryKey(u"QTA\\Missing", 0), VN_E_SETTINGS_NOT_FOUND);

  InterfaceRef<ISettings> narrow;
  EXPECT_EQ(manager_->GetSettingsA("qta\\webauth_dataproperties", narrow.Out()), VN_OK);

  InterfaceRef<vnSettings::ISettingsEnum> subkeys;
  ASSERT_EQ(manager_->EnumSubKeys(u"qta", subkeys.Out()), VN_OK);
  uint32_t count = 0;
  ASSERT_EQ(subkeys->GetCount(&count), VN_OK);
  ASSERT_EQ(count, 1u);
  char16_t name[32];
  EXPECT_EQ(subkeys->GetItem(0, name, 32), VN_OK);
  EXPECT_EQ(std::u16string(name), u"WebAuth_DataProperties");  // the case it was made with
  EXPECT_EQ(subkeys->GetItem(0, name, 5), VN_E_SETTINGS_MORE_DATA);
  EXPECT_EQ(subkeys->GetItem(1, name, 32), VN_E_INVALIDARG);
}

TEST_F(SettingsTest, MissingKeysValuesAndWrongTypesAreTold) {
  InterfaceRef<ISettings> settings;
  EXPECT_EQ(manager_->GetSettings(u"Dynamic\\Missing", settings.Out()), VN_E_SETTINGS_NOT_FOUND);
  EXPECT_EQ(settings.get(), nullptr);
  EXPECT_EQ(manager_->GetSettings(u"\\\\", settings.Out()), VN_E_INVALIDARG);

  ASSERT_EQ(manager_->CreateSettings(kKey, settings.Out()), VN_OK);
  ASSERT_EQ(settings->PutString(u"Text", u"abc"), VN_OK);
  uint32_t value = 9;
  EXPECT_EQ(settings->GetDword(u"Missing", &value), VN_E_SETTINGS_NOT_FOUND);
  EXPECT_EQ(settings->GetDword(u"Text", &value), VN_E_FAIL);
  EXPECT_EQ(value, 9u);
  EXPECT_EQ(settings->DeleteValue(u"Missing"), VN_E_SETTINGS_NOT_FOUND);

  InterfaceRef<vnSettings::ISettingsEx> extended;
  ASSERT_EQ(settings->QueryInterface(&vnSettings::IID_SettingsEx, extended.OutVoid()), VN_OK);
  InterfaceRef<vnLib::IStringObject> text;
  EXPECT_EQ(extended->GetStringObject(u"Missing", text.Out()), VN_E_SETTINGS_NOT_FOUND);
  ASSERT_EQ(extended->GetStringObject(u"text", text.Out()), VN_OK);
  EXPECT_EQ(std::u16string(text->GetString()), u"abc");
}

TEST_F(SettingsTest, UserStoresAreSeparateAndNeedARegisteredUser) {
  InterfaceRef<ISettings> settings;
  EXPECT_EQ(manager_->FindUser(u"alice"), VN_E_SETTINGS_NOT_FOUND);
  EXPECT_EQ(manager_->CreateUserSettings(u"alice", kKey, settings.Out()), VN_E_SETTINGS_NOT_FOUND);
  ASSERT_EQ(manager_->CreateUser(u"Alice"), VN_OK);
  EXPECT_EQ(manager_->FindUser(u"ALICE"), VN_OK);

  ASSERT_EQ(manager_->CreateUserSettings(u"alice", kKey, settings.Out()), VN_OK);
  ASSERT_EQ(settings->PutDword(u"Count", 5), VN_OK);
  ASSERT_EQ(manager_->PutSettings(settings.get(), 0), VN_OK);

  uint32_t value = 0;
  EXPECT_EQ(ReadDword(kKey, u"Count", &value), VN_E_SETTINGS_NOT_FOUND);
  ASSERT_EQ(manager_->GetUserSettings(u"alice", kKey, settings.Out()), VN_OK);
  EXPECT_EQ(settings->GetDword(u"Count", &value), VN_OK);
  EXPECT_EQ(value, 5u);
}

TEST_F(SettingsTest, FailureSwitchesOfTheMachineRootFailTheNamedOperation) {
  PutDword(kKey, u"Count", 1);
  vntest::SwitchSettingsFailure("GetDword", "dynamic\\qta\\settings\\statistics\\", "count",
                                VN_E_FAIL);
  vntest::SwitchSettingsFailure("PutSettings", "*", "*", VN_E_ACCESSDENIED);

  uint32_t value = 0;
  EXPECT_EQ(ReadDword(kKey, u"Count", &value), VN_E_FAIL);
  InterfaceRef<ISettings> settings;
  ASSERT_EQ(manager_->CreateSettings(kKey, settings.Out()), VN_OK);
  ASSERT_EQ(settings->PutDword(u"Other", 2), VN_OK);
  EXPECT_EQ(settings->GetDword(u"Other", &value), VN_OK);  // another value is not switched
  EXPECT_EQ(manager_->PutSettings(settings.get()), VN_E_ACCESSDENIED);

  vntest::ClearSettingsFailures();
  EXPECT_EQ(manager_->PutSettings(settings.get()), VN_OK);  // the changes were kept
  EXPECT_EQ(ReadDword(kKey, u"Other", &value), VN_OK);
}

TEST(SettingsManager, IsNotMadeWhileTheServiceDoesNotRun) {
  vntest::ScopedMachineRoot root;
  vnhost::ModuleHost host;
  ASSERT_EQ(host.Load(u"vnSet.dll"), 0u);
  InterfaceRef<vnSettings::ISettingsManager> manager;
  EXPECT_EQ(host.CreateObject(vnSettings::TALOBJECT_VNSETTINGSMGR, vnSettings::IID_SettingsManager,
                              manager.OutVoid()),
            VN_E_SETTINGS_NOT_RUNNING);
  EXPECT_EQ(manager.get(), nullptr);
  EXPECT_EQ(host.ObjectCount(), 0);
  {
    vnhost::SettingsService service;
    EXPECT_EQ(host.CreateObject(vnSettings::TALOBJECT_VNSETTINGSMGR,
                                vnSettings::IID_SettingsManager, manager.OutVoid()),
              VN_OK);
  }
  manager.Reset();
  EXPECT_EQ(host.ObjectCount(), 0);
}

}  // namespace

namespace {

// Puts `count` DWORD values "<prefix><i>" = i, one put each, into the statistics key
// through `manager`; false at the first put that fails.
bool PutNumberedValues(vnSettings::ISettingsManager6& manager, const std::u16string& prefix,
                       int count) {
  for (int i = 0; i < count; ++i) {
    InterfaceRef<ISettings> settings;
    const std::u16string name = prefix + winplat::Utf8ToWide(std::to_string(i));
    if (manager.CreateSettings(kKey, settings.Out()) < 0 ||
        settings->PutDword(name.c_str(), static_cast<uint32_t>(i)) < 0 ||
        manager.PutSettings(settings.get()) < 0) {
      return false;
    }
  }
  return true;
}

TEST_F(SettingsTest, TwoProcessesPuttingAtOnceLoseNoValue) {
  constexpr int kPuts = 150;
  manager_.Reset();  // no database connection may cross the fork
  vntest::ChildProcess child([this](vntest::ChildChannel& channel) {
    InterfaceRef<vnSettings::ISettingsManager6> manager;
    if (OpenManager(manager) < 0) return 3;
    if (channel.WaitForCommand() != "go") return 2;
    return PutNumberedValues(*manager.get(), u"child", kPuts) ? 0 : 1;
  });
  ASSERT_EQ(OpenManager(manager_), VN_OK);
  child.Send("go");
  EXPECT_TRUE(PutNumberedValues(*manager_.get(), u"parent", kPuts));
  ASSERT_EQ(child.Join(), 0);

  for (const std::u16string prefix : {u"parent", u"child"}) {
    for (int i = 0; i < kPuts; ++i) {
      const std::u16string name = prefix + winplat::Utf8ToWide(std::to_string(i));
      uint32_t value = 0;
      EXPECT_EQ(ReadDword(kKey, name.c_str(), &value), VN_OK) << winplat::WideToUtf8(name);
      EXPECT_EQ(value, static_cast<uint32_t>(i)) << winplat::WideToUtf8(name);
    }
  }
}

}  // namespace

// The settings-manager helper and the feature-settings singleton: creation only while the
// settings service runs, DWORD writes that create their key, and the wait for the service.
#include "frame/feature_settings_helper.h"

#include <gtest/gtest.h>
#include <dlfcn.h>

#include <chrono>
#include <thread>
#include <vector>

#include "fake_settings_keys.h"
#include "frame/ref_ptr.h"
#include "frame/settings_manager_helper.h"
#include "framework_switches.h"
#include "loader_test_support.h"
#include "polling.h"

namespace {

using namespace std::chrono_literals;
using vntest::BinFolder;

// {5A93F0C2-7E14-4B68-9D3A-E2C6805B17F9}, the feature-settings unit.
constexpr GUID kFeatureSettingsUnit = {
    0x5A93F0C2, 0x7E14, 0x4B68, {0x9D, 0x3A, 0xE2, 0xC6, 0x80, 0x5B, 0x17, 0xF9}};
// {C47D1E08-6B29-4F3A-8E15-92A0D6B3E7C5}, the settings-manager helper's unit.
constexpr GUID kSettingsManagerHelperUnit = {
    0xC47D1E08, 0x6B29, 0x4F3A, {0x8E, 0x15, 0x92, 0xA0, 0xD6, 0xB3, 0xE7, 0xC5}};
constexpr char16_t kStatisticsKey[] = u"Dynamic\\QTA\\Settings\\Statistics";

bool IsMapped(const std::filesystem::path& module) {
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

// Releases the singleton instance it holds.
struct InstanceRef {
  CFeatureSettingsHelper* instance = CFeatureSettingsHelper::GetInstance();
  ~InstanceRef() {
    if (instance != nullptr) instance->Release();
  }
};

class FeatureSettingsTest : public vntest::CoreBoundTest {
 protected:
  // Makes a framework folder of copies of the modules in `modules`, trusted.
  std::filesystem::path PrivateFrameworkFolder(const std::vector<std::filesystem::path>& modules) {
    const std::filesystem::path folder = winplat::MachineFolder("framework-bin");
    for (const std::filesystem::path& module : modules) {
      std::filesystem::copy_file(module, folder / module.filename());
      vntest::Trust(folder / module.filename());
    }
    vntest::ConfigureCoreModule("FrameworkDirectory", folder.string());
    return folder;
  }

  // The DWORD `name` of `key` read through a manager of the framework folder.
  VNRESULT ReadDword(const char16_t* key, const char16_t* name, uint32_t* value) {
    vnSettings::CSettingsManagerHelper helper;
    CRefPtr<vnSettings::ISettingsManager> manager;
    VNRESULT result = helper.Create(manager.Receive());
    CRefPtr<vnSettings::ISettings> settings;
    if (result >= 0) result = manager->GetSettings(key, settings.Receive());
    return result < 0 ? result : settings->GetDword(name, value);
  }
};

TEST_F(FeatureSettingsTest, WithoutTheServiceThereIsNoInstanceAndVnSetIsNeverLoaded) {
  const std::filesystem::path folder =
      PrivateFrameworkFolder({BinFolder() / "vnSet.dll", BinFolder() / "vnVrTrst.dll"});
  {
    vntest::ScopedTraceSink traces;
    InstanceRef none;
    EXPECT_EQ(none.instance, nullptr);
    EXPECT_EQ(traces.Numbers(kFeatureSettingsUnit),
              (std::vector<uint16_t>{11, 18, 13, 12, 16, 15, 17}));
    // The probe of the service traces 12 in the settings-manager helper's own unit.
    EXPECT_EQ(traces.Numbers(kSettingsManagerHelperUnit), (std::vector<uint16_t>{12, 10}));
  }
  EXPECT_FALSE(IsMapped(folder / "vnSet.dll"));

  vnSettings::CSettingsManagerHelper helper;
  CRefPtr<vnSettings::ISettingsManager> manager;
  EXPECT_EQ(helper.Create(manager.Receive()), VN_E_SETTINGS_NOT_RUNNING);
  vntest::ScopedSettingsService service;
  InstanceRef made;
  EXPECT_NE(made.instance, nullptr);
  EXPECT_TRUE(IsMapped(folder / "vnSet.dll"));
}

TEST_F(FeatureSettingsTest, PutDwordCreatesAMissingKey) {
  vntest::ScopedSettingsService service;
  vntest::Trust(BinFolder() / "vnSet.dll");
  InstanceRef helper;
  ASSERT_NE(helper.instance, nullptr);
  EXPECT_EQ(helper.instance->PutDword(kStatisticsKey, u"AntiPhishingConfigNumURLRules", 7), S_OK);
  EXPECT_EQ(helper.instance->PutDword(kStatisticsKey, u"AntiPhishingConfigNumURLRules", 9), S_OK);
  uint32_t value = 0;
  ASSERT_EQ(ReadDword(kStatisticsKey, u"AntiPhishingConfigNumURLRules", &value), VN_OK);
  EXPECT_EQ(value, 9u);

  EXPECT_EQ(helper.instance->PutDword(nullptr, u"x", 1), E_INVALIDARG);
  EXPECT_EQ(helper.instance->PutDword(kStatisticsKey, nullptr, 1), E_INVALIDARG);
  vntest::SwitchSettingsFailure("PutSettings", "*", "*", static_cast<uint32_t>(VN_E_FAIL));
  EXPECT_EQ(helper.instance->PutDword(kStatisticsKey, u"AntiPhishingConfigNumURLRules", 1), E_FAIL);
}

TEST_F(FeatureSettingsTest, PutDwordFailsWhenTheManagerGivesNoSettingsObject) {
  PrivateFrameworkFolder(
      {vntest::FixtureFolder("fake-settings") / "vnSet.dll", BinFolder() / "vnVrTrst.dll"});
  vntest::ScopedSettingsService service;
  InstanceRef helper;
  ASSERT_NE(helper.instance, nullptr);
  vntest::ScopedTraceSink traces;
  EXPECT_EQ(helper.instance->PutDword(fixture::kNullSettingsKey, u"Count", 1), E_FAIL);
  EXPECT_EQ(traces.Numbers(kFeatureSettingsUnit), std::vector<uint16_t>{19});
}

class WaitForSettingsManagerTest : public vntest::CoreBoundTest {
 protected:
  vnLib::CEvent stop_;
};

TEST_F(WaitForSettingsManagerTest, ReturnsFalseAtOnceWhenStoppedOrWithoutAHandle) {
  EXPECT_FALSE(CFeatureSettingsHelper::WaitForSettingsManager(nullptr));
  EXPECT_FALSE(CFeatureSettingsHelper::WaitForSettingsManager(INVALID_HANDLE_VALUE));

  ASSERT_TRUE(stop_.Create(nullptr, true, true, nullptr));
  vntest::ScopedTraceSink traces;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(CFeatureSettingsHelper::WaitForSettingsManager(stop_.GetHandle()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 400ms);
  EXPECT_EQ(traces.Numbers(kFeatureSettingsUnit), (std::vector<uint16_t>{24, 25, 26}));
}

TEST_F(WaitForSettingsManagerTest, ReturnsTrueWithinASecondOfTheServiceStarting) {
  ASSERT_TRUE(stop_.Create(nullptr, true, false, nullptr));
  vnLib::CMutex running;
  // The service starts once the helper, having found it absent, waits on the stop event.
  bool startedDuringTheWait = false;
  std::chrono::steady_clock::time_point started;
  std::thread service([&] {
    startedDuringTheWait = vntest::WaitForWaiters(stop_.GetHandle(), 1);
    started = std::chrono::steady_clock::now();
    running.Create(nullptr, u"vnSetMgr_Running");
  });
  EXPECT_TRUE(CFeatureSettingsHelper::WaitForSettingsManager(stop_.GetHandle()));
  const auto returned = std::chrono::steady_clock::now();
  service.join();
  EXPECT_TRUE(startedDuringTheWait);
  EXPECT_LT(returned - started, 1s);
}

}  // namespace

// A machine root whose settings store is ready for the ratings configuration: the core
// module bound, vnSet.dll trusted, the settings service running and an initialised
// CSettingsHelper, with short ways to seed and read string values. Test thread only.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Include/qtSettingsHelper.h"
#include "frame/ref_ptr.h"
#include "framework_fixture.h"

namespace lumpath_test {

class SettingsTest : public vntest::CoreBoundTest {
 protected:
  void SetUp() override {
    vntest::CoreBoundTest::SetUp();
    vntest::Trust(vntest::BinFolder() / "vnSet.dll");
    service_.emplace();
    settings_.emplace();
    ASSERT_EQ(settings_->Initialize(), S_OK);
  }

  // The initialised settings access (made once the core module is bound).
  CSettingsHelper& settings() { return *settings_; }

  void Put(const std::u16string& key, const char16_t* name, const std::u16string& value) {
    ASSERT_EQ(settings_->PutString(key.c_str(), name, value.c_str()), S_OK) << name;
  }
  void PutDword(const std::u16string& key, const char16_t* name, uint32_t value) {
    CRefPtr<vnSettings::ISettings> object;
    ASSERT_EQ(settings_->CreateSettings(key.c_str(), object.Receive()), S_OK);
    ASSERT_EQ(object->PutDword(name, value), VN_OK);
    ASSERT_GE(settings_->PutSettings(object.Get()), 0);
  }
  // The value, or nothing when it cannot be read.
  std::optional<std::u16string> Get(const std::u16string& key, const char16_t* name) {
    std::u16string value;
    if (settings_->GetString(key.c_str(), name, &value) < 0) return std::nullopt;
    return value;
  }


 private:
  std::optional<vntest::ScopedSettingsService> service_;
  std::optional<CSettingsHelper> settings_;
};

}  // namespace lumpath_test

// Shared pieces of the ratings client's tests: a machine root with the core module bound,
// the settings service running, vnSet.dll and vnsubeng.dll trusted and the shared folder
// at the build's bin folder; a stand-in ratings server; and writing settings values. Use
// from the test's main thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame/managed_loader.h"
#include "frame/ref_ptr.h"
#include "frame/settings_manager_helper.h"
#include "framework_switches.h"
#include "framework_fixture.h"
#include "ratings_server.h"
#include "vnSettings/ISettings.h"
#include "winplat/text.h"

namespace vntest {

class RatingsTest : public CoreBoundTest {
 protected:
  void SetUp() override {
    CoreBoundTest::SetUp();
    Trust(BinFolder() / "vnSet.dll");
    Trust(BinFolder() / "vnsubeng.dll");
    ConfigureCoreModule("SharedDirectory", BinFolder().string());
    settingsService_.emplace();
  }

  // Stores `value` as the DWORD `name` of `key`.
  void PutDword(const char16_t* key, const char16_t* name, uint32_t value) {
    WithSettings(key, [&](vnSettings::ISettings* settings) { return settings->PutDword(name, value); });
  }
  // Stores `text` as the string `name` of `key`.
  void PutString(const char16_t* key, const char16_t* name, const char16_t* text) {
    WithSettings(key, [&](vnSettings::ISettings* settings) { return settings->PutString(name, text); });
  }

  // The server's address as the client takes it: "127.0.0.1:<port>".
  std::u16string ServerText() const { return winplat::Utf8ToWide(server_.address()); }

  std::optional<ScopedSettingsService> settingsService_;  // once the core module is bound
  ratingsserver::RatingsServer server_;

 private:
  template <class Change>
  void WithSettings(const char16_t* key, Change change) {
    CRefPtr<vnSettings::ISettingsManager6> manager;
    vnSettings::CManagedSettingsManager6Helper creator;
    ASSERT_GE(creator.CreateObject(CTalInterfaceManagedLoader::GetSharedLoader(), manager.Receive()), 0);
    CRefPtr<vnSettings::ISettings> settings;
    ASSERT_GE(manager->CreateSettings(key, settings.Receive()), 0);
    ASSERT_GE(change(settings.Get()), 0);
    ASSERT_GE(manager->PutSettings(settings.Get()), 0);
  }
};

}  // namespace vntest

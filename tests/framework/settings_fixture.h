// A machine root with the settings service running and vnSet.dll loaded by the host, and
// helpers that read and write the machine-wide store through the settings manager.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/host/core/module_host.h"
#include "framework/host/core/settings_service.h"
#include "interface_ref.h"
#include "machine_root.h"
#include "vnSettings/ISettingsManager.h"

class SettingsTest : public vntest::MachineRootTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(host_.Load(u"vnSet.dll"), 0u);
    ASSERT_EQ(OpenManager(manager_), VN_OK);
  }
  void TearDown() override { manager_.Reset(); }

  // A new settings manager from vnSet.dll.
  VNRESULT OpenManager(InterfaceRef<vnSettings::ISettingsManager6>& manager) {
    return host_.CreateObject(vnSettings::TALOBJECT_VNSETTINGSMGR, vnSettings::IID_SettingsManager6,
                              manager.OutVoid());
  }

  // Stores `value` as `name` of `key` and puts it.
  void PutDword(const char16_t* key, const char16_t* name, uint32_t value) {
    InterfaceRef<vnSettings::ISettings> settings;
    ASSERT_EQ(manager_->CreateSettings(key, settings.Out()), VN_OK);
    ASSERT_EQ(settings->PutDword(name, value), VN_OK);
    ASSERT_EQ(manager_->PutSettings(settings.get()), VN_OK);
  }

  // The DWORD `name` of `key` in the store, read through a new settings object.
  VNRESULT ReadDword(const char16_t* key, const char16_t* name, uint32_t* value) {
    InterfaceRef<vnSettings::ISettings> settings;
    const VNRESULT opened = manager_->GetSettings(key, settings.Out());
    return opened < 0 ? opened : settings->GetDword(name, value);
  }

  vnhost::SettingsService service_;
  vnhost::ModuleHost host_;
  InterfaceRef<vnSettings::ISettingsManager6> manager_;
};

// The settings manager of vnSet.dll (vnSettings::ISettingsManager6, also answering
// ISettingsManager): hands out settings objects of the store of the machine root that
// was current when the manager was made, and stores changed objects back. It can be made
// only while the settings service runs. Any thread may call it.
#pragma once

#include <memory>
#include <string_view>

#include "frame/object_base.h"
#include "framework/vnSet/settings_store.h"
#include "vnSettings/ISettingsManager.h"

namespace vnset {

class CSettingsManager
    : public CTalObject<vnSettings::ISettingsManager6, vnSettings::IID_SettingsManager,
                        vnSettings::IID_SettingsManager6> {
 public:
  // Opens the store. VN_E_SETTINGS_NOT_RUNNING unless the named mutex "vnSetMgr_Running"
  // exists, VN_E_FAIL when the store cannot be opened.
  VNRESULT PostConstruct() override;

  VNRESULT CreateSettings(const char16_t* key, vnSettings::ISettings** settings) override;
  VNRESULT GetSettings(const char16_t* key, vnSettings::ISettings** settings) override;
  VNRESULT GetSettingsA(const char* key, vnSettings::ISettings** settings) override;
  VNRESULT PutSettings(vnSettings::ISettings* settings) override;
  VNRESULT EnumSubKeys(const char16_t* key, vnSettings::ISettingsEnum** subkeys) override;
  VNRESULT CreateUserSettings(const char16_t* user, const char16_t* key,
                              vnSettings::ISettings** settings) override;
  VNRESULT GetUserSettings(const char16_t* user, const char16_t* key,
                           vnSettings::ISettings** settings) override;
  VNRESULT CreateUser(const char16_t* user) override;
  VNRESULT FindUser(const char16_t* user) override;
  VNRESULT PutSettings(vnSettings::ISettings* settings, uint32_t flags) override;
  VNRESULT QueryKey(const char16_t* key, uint32_t flags) override;

 private:
  // A settings object of `key` in `user`'s store ("" machine-wide) for `operation`;
  // with `create` also of a missing key.
  VNRESULT OpenSettings(const char16_t* operation, std::u16string_view user, const char16_t* key,
                        bool create, vnSettings::ISettings** settings);
  // OpenSettings in the store of a registered user.
  VNRESULT OpenUserSettings(const char16_t* operation, const char16_t* user, const char16_t* key,
                            bool create, vnSettings::ISettings** settings);

  std::shared_ptr<SettingsStore> store_;
};

}  // namespace vnset

// A settings object of vnSet.dll (vnSettings::ISettingsReset with ISettingsEx and
// ISettings): a snapshot of one key's values taken when the manager handed it out.
// Reads answer from the snapshot; changes update the snapshot and are collected, and
// reach the store only through the manager's PutSettings (Commit), all or nothing. The
// object locks its own state, so any thread may call it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frame/object_base.h"
#include "framework/vnSet/settings_store.h"
#include "vnSettings/ISettings.h"

namespace vnset {

// {6151C2A4-EE8F-44B4-994B-CE29DB6FD047}: answered only by this module's settings objects,
// so that the manager can tell its own objects from others.
inline constexpr _TALGUID IID_StoredSettings = {
    0x6151C2A4, 0xEE8F, 0x44B4, {0x99, 0x4B, 0xCE, 0x29, 0xDB, 0x6F, 0xD0, 0x47}};

class CSettings : public CTalObject<vnSettings::ISettingsReset, vnSettings::IID_Settings,
                                    vnSettings::IID_SettingsEx, vnSettings::IID_SettingsReset,
                                    IID_StoredSettings> {
 public:
  // A new object of `key` in `user`'s store ("" machine-wide) holding `values`, with one
  // reference for the caller; null when memory ran out.
  static vnSettings::ISettings* Create(std::shared_ptr<SettingsStore> store, std::u16string user,
                                       std::u16string key, std::vector<SettingsValue> values);
  // The object behind `settings` when this module made it, else null.
  static CSettings* FromInterface(vnSettings::ISettings* settings);

  // Writes the collected changes to the store, creating the key; they are dropped once
  // stored and kept when the store fails.
  VNRESULT Commit();
  // The object's key.
  const std::u16string& Key() const { return key_; }

  VNRESULT GetDword(const char16_t* name, uint32_t* value) override;
  VNRESULT PutDword(const char16_t* name, uint32_t value) override;
  VNRESULT GetString(const char16_t* name, char16_t* buffer, uint32_t* chars) override;
  VNRESULT PutString(const char16_t* name, const char16_t* text) override;
  VNRESULT PutBinary(const char16_t* name, const uint8_t* data, uint32_t bytes) override;
  VNRESULT DeleteValue(const char16_t* name) override;
  VNRESULT EnumValues(vnSettings::ISettingsEnum** values) override;
  VNRESULT GetStringObject(const char16_t* name, vnLib::IStringObject** text) override;
  VNRESULT Clear() override;

 private:
  // The value named `name` in the snapshot, or null; lock_ is held.
  const SettingsValue* Find(std::u16string_view name) const;
  // The value of `name` of `type` for a read named `operation`; a failure as a VNRESULT.
  // lock_ is held.
  VNRESULT Read(const char16_t* operation, const char16_t* name, SettingsValue::Type type,
                const SettingsValue** value) const;
  // Records `change` for `operation` and applies it to the snapshot.
  VNRESULT Change(const char16_t* operation, SettingsChange change);

  std::shared_ptr<SettingsStore> store_;
  std::u16string user_;
  std::u16string key_;
  mutable std::mutex lock_;
  std::vector<SettingsValue> values_;    // guarded by lock_
  std::vector<SettingsChange> changes_;  // guarded by lock_
};

}  // namespace vnset

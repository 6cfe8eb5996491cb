// The framework's settings manager (object TALOBJECT_VNSETTINGSMGR in vnSet.dll): hands
// out settings objects of the machine-wide store and of per-user stores, and stores
// changed objects back. Keys are backslash paths such as "Dynamic\QTA\Settings\Statistics",
// matched without regard to case; leading, trailing and doubled backslashes are ignored.
// The manager can be created only while the settings service runs (the named mutex
// "vnSetMgr_Running" exists). Any thread may call it. Slots the framework defines but
// nothing here uses keep their places and answer VN_E_NOTIMPL.
#pragma once

#include <cstdint>

#include "ITalBase.h"
#include "vnSettings/ISettings.h"

namespace vnSettings {

// {4F3E0BE1-5FE1-4C22-859B-A6FB7586B828}
inline constexpr _TALGUID TALOBJECT_VNSETTINGSMGR = {
    0x4F3E0BE1, 0x5FE1, 0x4C22, {0x85, 0x9B, 0xA6, 0xFB, 0x75, 0x86, 0xB8, 0x28}};
// {B0A55002-DA4A-473B-AEBB-09795F618EDF}
inline constexpr _TALGUID IID_SettingsManager = {
    0xB0A55002, 0xDA4A, 0x473B, {0xAE, 0xBB, 0x09, 0x79, 0x5F, 0x61, 0x8E, 0xDF}};
// {AAB487C2-7199-4D92-B6DC-C57A4454FADB}
inline constexpr _TALGUID IID_SettingsManager6 = {
    0xAAB487C2, 0x7199, 0x4D92, {0xB6, 0xDC, 0xC5, 0x7A, 0x44, 0x54, 0xFA, 0xDB}};

class ISettingsManager : public ITalBase {
 public:
  // Slot 3. A settings object of `key`, existing or not; the key is created when the
  // object is put.
  virtual VNRESULT CreateSettings(const char16_t* key, ISettings** settings) = 0;
  virtual VNRESULT ReservedSlot4() { return VN_E_NOTIMPL; }
  // Slot 5. A settings object of an existing key; VN_E_SETTINGS_NOT_FOUND otherwise.
  virtual VNRESULT GetSettings(const char16_t* key, ISettings** settings) = 0;
  // Slot 6. GetSettings with the key in the ANSI code page (UTF-8).
  virtual VNRESULT GetSettingsA(const char* key, ISettings** settings) = 0;
  // Slot 7. Stores the changes of `settings` in its store, all or nothing.
  virtual VNRESULT PutSettings(ISettings* settings) = 0;
  // Slot 8. An enumerator of the subkey names of an existing key ("" names the top).
  virtual VNRESULT EnumSubKeys(const char16_t* key, ISettingsEnum** subkeys) = 0;

 protected:
  ~ISettingsManager() = default;
};

class ISettingsManager6 : public ISettingsManager {
 public:
  using ISettingsManager::PutSettings;

  virtual VNRESULT ReservedSlot9() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot10() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot11() { return VN_E_NOTIMPL; }
  // Slot 12. CreateSettings in the store of a registered user.
  virtual VNRESULT CreateUserSettings(const char16_t* user, const char16_t* key,
                                      ISettings** settings) = 0;
  virtual VNRESULT ReservedSlot13() { return VN_E_NOTIMPL; }
  // Slot 14. GetSettings in the store of a registered user.
  virtual VNRESULT GetUserSettings(const char16_t* user, const char16_t* key,
                                   ISettings** settings) = 0;
  virtual VNRESULT ReservedSlot15() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot16() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot17() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot18() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot19() { return VN_E_NOTIMPL; }
  // Slot 20. Registers a user, giving it a store of its own; VN_OK also when registered.
  virtual VNRESULT CreateUser(const char16_t* user) = 0;
  virtual VNRESULT ReservedSlot21() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot22() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot23() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot24() { return VN_E_NOTIMPL; }
  // Slot 25. VN_OK when the user is registered, VN_E_SETTINGS_NOT_FOUND otherwise.
  virtual VNRESULT FindUser(const char16_t* user) = 0;
  virtual VNRESULT ReservedSlot26() { return VN_E_NOTIMPL; }
  // Slot 27. PutSettings; `flags` (0 or 1) is the callers' and does not change the store.
  virtual VNRESULT PutSettings(ISettings* settings, uint32_t flags) = 0;
  // Slot 28. VN_OK when `key` exists in the machine-wide store, VN_E_SETTINGS_NOT_FOUND
  // otherwise; `flags` (0) is the callers'.
  virtual VNRESULT QueryKey(const char16_t* key, uint32_t flags) = 0;

 protected:
  ~ISettingsManager6() = default;
};

}  // namespace vnSettings

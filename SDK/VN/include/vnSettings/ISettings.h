// Settings objects of the framework's settings store. A settings object is a snapshot of
// one key's values taken when the manager handed it out: reads answer from the snapshot,
// and changes (also deletions and Clear) take effect in the store only when the object is
// given to the manager's PutSettings. Enumerators list names as they were when made.
// Every object locks its own state, so any thread may call it. Results are VNRESULTs;
// names are matched without regard to case. Slots the framework defines but nothing here
// uses keep their places and answer VN_E_NOTIMPL.
#pragma once

#include <cstdint>

#include "ITalBase.h"
#include "vnLib/Values.h"

namespace vnSettings {

// {B3FEE891-CD1E-48D9-BE03-853942E72A58}
inline constexpr _TALGUID IID_SettingsEnum = {
    0xB3FEE891, 0xCD1E, 0x48D9, {0xBE, 0x03, 0x85, 0x39, 0x42, 0xE7, 0x2A, 0x58}};
// {F4E9E953-DA76-4B2C-B7B1-780CE1E198D6}
inline constexpr _TALGUID IID_Settings = {
    0xF4E9E953, 0xDA76, 0x4B2C, {0xB7, 0xB1, 0x78, 0x0C, 0xE1, 0xE1, 0x98, 0xD6}};
// {AAD2C5FE-1678-4A71-93B1-4A924411D76A}
inline constexpr _TALGUID IID_SettingsEx = {
    0xAAD2C5FE, 0x1678, 0x4A71, {0x93, 0xB1, 0x4A, 0x92, 0x44, 0x11, 0xD7, 0x6A}};
// {95FC3B98-0BFB-45EA-A1CF-6E6BE1444F20}
inline constexpr _TALGUID IID_SettingsReset = {
    0x95FC3B98, 0x0BFB, 0x45EA, {0xA1, 0xCF, 0x6E, 0x6B, 0xE1, 0x44, 0x4F, 0x20}};

// A list of names (subkeys of a key, or values of a settings object).
class ISettingsEnum : public ITalBase {
 public:
  // Slot 3. The number of names.
  virtual VNRESULT GetCount(uint32_t* count) = 0;
  // Slot 4. Copies name `index` with its terminator into `buffer` of `chars` characters;
  // VN_E_INVALIDARG beyond the end, VN_E_SETTINGS_MORE_DATA when it does not fit.
  virtual VNRESULT GetItem(uint32_t index, char16_t* buffer, uint32_t chars) = 0;

 protected:
  ~ISettingsEnum() = default;
};

class ISettings : public ITalBase {
 public:
  // Slot 3. Reads a DWORD value; VN_E_SETTINGS_NOT_FOUND (*value untouched) when the
  // value is missing, VN_E_FAIL when it has another type.
  virtual VNRESULT GetDword(const char16_t* name, uint32_t* value) = 0;
  virtual VNRESULT ReservedSlot4() { return VN_E_NOTIMPL; }
  // Slot 5. Sets a DWORD value.
  virtual VNRESULT PutDword(const char16_t* name, uint32_t value) = 0;
  virtual VNRESULT ReservedSlot6() { return VN_E_NOTIMPL; }
  // Slot 7. Reads a string value into `buffer`, *chars its size in characters. A null
  // buffer, or one too small, gives VN_E_SETTINGS_MORE_DATA with *chars = the length plus
  // one (also for an empty string); a fitting one gets the text and its terminator, VN_OK,
  // and *chars = the characters written with the terminator.
  virtual VNRESULT GetString(const char16_t* name, char16_t* buffer, uint32_t* chars) = 0;
  virtual VNRESULT ReservedSlot8() { return VN_E_NOTIMPL; }
  // Slot 9. Sets a string value (null stores an empty string).
  virtual VNRESULT PutString(const char16_t* name, const char16_t* text) = 0;
  virtual VNRESULT ReservedSlot10() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot11() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot12() { return VN_E_NOTIMPL; }
  // Slot 13. Sets a binary value of `bytes` bytes.
  virtual VNRESULT PutBinary(const char16_t* name, const uint8_t* data, uint32_t bytes) = 0;
  virtual VNRESULT ReservedSlot14() { return VN_E_NOTIMPL; }
  // Slot 15. Deletes a value; VN_E_SETTINGS_NOT_FOUND when it is missing.
  virtual VNRESULT DeleteValue(const char16_t* name) = 0;
  virtual VNRESULT ReservedSlot16() { return VN_E_NOTIMPL; }
  // Slot 17. An enumerator of the value names, with one reference for the caller.
  virtual VNRESULT EnumValues(ISettingsEnum** values) = 0;
  virtual VNRESULT ReservedSlot18() { return VN_E_NOTIMPL; }

 protected:
  ~ISettings() = default;
};

// The settings object's reads that answer objects.
class ISettingsEx : public ISettings {
 public:
  // Slot 19. A new string object with the text of a string value, one reference for the
  // caller; VN_E_SETTINGS_NOT_FOUND when the value is missing.
  virtual VNRESULT GetStringObject(const char16_t* name, vnLib::IStringObject** text) = 0;
  virtual VNRESULT ReservedSlot20() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot21() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot22() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot23() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot24() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot25() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot26() { return VN_E_NOTIMPL; }

 protected:
  ~ISettingsEx() = default;
};

class ISettingsReset : public ISettingsEx {
 public:
  // Slot 27. Empties the key: every value and subkey is dropped when the object is put.
  virtual VNRESULT Clear() = 0;

 protected:
  ~ISettingsReset() = default;
};

}  // namespace vnSettings

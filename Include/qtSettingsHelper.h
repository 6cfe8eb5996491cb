// CSettingsHelper gives one task access to the machine-wide settings store: it creates
// the settings manager, registers the current user with it, and reads and writes string
// and DWORD values. A caller builds one on its stack, initialises it and destroys it when
// the task ends; it is never handed out. Initialize is guarded by the object's lock; the
// other operations take none, so one object serves one thread. Results are HRESULTs,
// except where an operation passes the settings manager's VNRESULT on unchanged: test
// them with < 0.
#pragma once

#include <cstdint>
#include <string>

#include "frame/object_base.h"
#include "frame/ref_ptr.h"
#include "frame/settings_manager_helper.h"
#include "vnLib/CriticalSection.h"
#include "vnSettings/ISettingsManager.h"
#include "winplat/types.h"

// The settings operations of a helper object: slots 3 to 9 of its table, after the
// object base's three. Slot 4 is not implemented.
template <class ObjectBase>
class CSettingsHelperTemplate : public ObjectBase {
 public:
  virtual HRESULT Initialize() = 0;
  virtual HRESULT NotImplemented() { return E_NOTIMPL; }
  virtual HRESULT GetSettingsScoped(bool user, const char16_t* key,
                                    vnSettings::ISettings** out) = 0;
  virtual HRESULT CreateSettingsScoped(bool user, const char16_t* key,
                                       vnSettings::ISettings** out) = 0;
  virtual HRESULT PutSettings(vnSettings::ISettings* settings) = 0;
  virtual HRESULT KeyOperation(const char16_t* key) = 0;
  virtual HRESULT EnumSubKeys(const char16_t* key, vnSettings::ISettingsEnum** out) = 0;

 protected:
  CSettingsHelperTemplate() = default;
};

class CSettingsHelper : public CSettingsHelperTemplate<ITalBaseImpl<CTalThreadSafeRefCount>> {
 public:
  // The longest string value GetString reads, in characters with the terminator.
  static constexpr uint32_t kMaxStringChars = 16 * 1024 * 1024;

  CSettingsHelper() = default;
  // Releases the settings manager, then frees vnSet.dll.
  ~CSettingsHelper() override = default;

  // Creates the settings manager and registers the current user (a failure to register is
  // only traced). S_OK, also when already initialised; E_FAIL when the manager cannot be
  // made or the user's name is unknown; E_OUTOFMEMORY.
  HRESULT Initialize() override;

  // The settings object of an existing `key` into *out: the manager's result unchanged.
  // E_FAIL before Initialize, E_INVALIDARG for a null `out`, E_OUTOFMEMORY.
  HRESULT GetSettings(const char16_t* key, vnSettings::ISettings** out);
  // A settings object of `key`, which is stored at once (so a missing key is created):
  // S_OK or E_FAIL. E_FAIL before Initialize, E_INVALIDARG for a null `out`.
  HRESULT CreateSettings(const char16_t* key, vnSettings::ISettings** out);

  // The string `name` of `key` into *text: S_OK, or E_FAIL when it cannot be read.
  HRESULT GetString(const char16_t* key, const char16_t* name, std::u16string* text);
  // Stores `text` as `name` of `key`, creating a missing key: S_OK or E_FAIL, or the
  // failure of getting the key's settings object.
  HRESULT PutString(const char16_t* key, const char16_t* name, const char16_t* text);
  // The DWORD `name` of `key` into *value: S_OK, E_FAIL, or the failure of getting the
  // key's settings object.
  HRESULT GetDword(const char16_t* key, const char16_t* name, uint32_t* value);

  // The operations below work on an initialised helper and give E_FAIL otherwise. With
  // `user` set they use the current user's store, else the machine-wide one.

  // The settings object of an existing `key` into *out: the manager's result.
  HRESULT GetSettingsScoped(bool user, const char16_t* key, vnSettings::ISettings** out) override;
  // A settings object of `key` into *out, stored at once: S_OK, or E_FAIL (*out null).
  HRESULT CreateSettingsScoped(bool user, const char16_t* key,
                               vnSettings::ISettings** out) override;
  // Stores the changes of `settings`: the manager's result.
  HRESULT PutSettings(vnSettings::ISettings* settings) override;
  // The manager's key query of `key`: its result.
  HRESULT KeyOperation(const char16_t* key) override;
  // An enumerator of the subkeys of `key` into *out: S_OK, or E_FAIL.
  HRESULT EnumSubKeys(const char16_t* key, vnSettings::ISettingsEnum** out) override;

 private:
  HRESULT InitializeLocked();
  HRESULT GetStringOf(const char16_t* key, const char16_t* name, std::u16string* text);
  HRESULT PutStringOf(const char16_t* key, const char16_t* name, const char16_t* text);
  HRESULT GetDwordOf(const char16_t* key, const char16_t* name, uint32_t* value);

  bool initialised_ = false;
  vnSettings::CSettingsManagerHelper managerHelper_;
  CRefPtr<vnSettings::ISettingsManager6> settingsManager_;
  std::u16string userName_;
  vnLib::CCriticalSection lock_;
};

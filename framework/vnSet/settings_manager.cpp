#include "framework/vnSet/settings_manager.h"

#include <string>
#include <vector>

#include "framework/shared/no_throw.h"
#include "framework/vnSet/fault_switches.h"
#include "framework/vnSet/key_path.h"
#include "framework/vnSet/name_list.h"
#include "framework/vnSet/settings_object.h"
#include "winplat/handles.h"
#include "winplat/sync.h"
#include "winplat/text.h"

namespace vnset {
namespace {

using vnframework::NoThrow;

// The named mutex that the settings service holds while it runs.
constexpr char16_t kRunningMutex[] = u"vnSetMgr_Running";

bool ServiceRuns() {
  HANDLE running = OpenMutexW(SYNCHRONIZE, FALSE, kRunningMutex);
  if (running == nullptr) return false;
  CloseHandle(running);
  return true;
}

}  // namespace

VNRESULT CSettingsManager::PostConstruct() {
  if (!ServiceRuns()) return VN_E_SETTINGS_NOT_RUNNING;
  return NoThrow(VN_E_OUTOFMEMORY, [&] {
    store_ = SettingsStore::OpenMachineStore();
    return store_ != nullptr ? VN_OK : VN_E_FAIL;
  });
}

VNRESULT CSettingsManager::OpenSettings(const char16_t* operation, std::u16string_view user,
                                        const char16_t* key, bool create,
                                        vnSettings::ISettings** settings) {
  if (settings == nullptr) return VN_E_INVALIDARG;
  *settings = nullptr;
  if (key == nullptr) return VN_E_INVALIDARG;
  return NoThrow(VN_E_OUTOFMEMORY, [&] {
    std::u16string normal = NormalizeKey(key);
    if (normal.empty()) return VN_E_INVALIDARG;
    if (const VNRESULT failure = SwitchedFailure(operation, normal, u""); failure < 0) {
      return failure;
    }
    std::vector<SettingsValue> values;
    const VNRESULT read = store_->ReadKey(user, normal, &values);
    if (read < 0 && !(create && read == VN_E_SETTINGS_NOT_FOUND)) return read;
    *settings =
        CSettings::Create(store_, std::u16string(user), std::move(normal), std::move(values));
    return *settings != nullptr ? VN_OK : VN_E_OUTOFMEMORY;
  });
}

VNRESULT CSettingsManager::OpenUserSettings(const char16_t* operation, const char16_t* user,
                                            const char16_t* key, bool create,
                                            vnSettings::ISettings** settings) {
  if (settings != nullptr) *settings = nullptr;
  if (user == nullptr || *user == u'\0') return VN_E_INVALIDARG;
  const VNRESULT registered = NoThrow(VN_E_OUTOFMEMORY, [&] { return store_->FindUser(user); });
  if (registered < 0) return registered;
  return OpenSettings(operation, user, key, create, settings);
}

VNRESULT CSettingsManager::CreateSettings(const char16_t* key, vnSettings::ISettings** settings) {
  return OpenSettings(u"CreateSettings", u"", key, true, settings);
}

VNRESULT CSettingsManager::GetSettings(const char16_t* key, vnSettings::ISettings** settings) {
  return OpenSettings(u"GetSettings", u"", key, false, settings);
}

VNRESULT CSettingsManager::GetSettingsA(const char* key, vnSettings::ISettings** settings) {
  if (key == nullptr) return GetSettings(nullptr, settings);
  return NoThrow(VN_E_OUTOFMEMORY, [&] {
    const std::u16string wide = winplat::CodePageToWide(key, CP_ACP);
    return GetSettings(wide.c_str(), settings);
  });
}

VNRESULT CSettingsManager::PutSettings(vnSettings::ISettings* settings) {
  CSettings* own = CSettings::FromInterface(settings);
  if (own == nullptr) return VN_E_INVALIDARG;
  if (const VNRESULT failure = SwitchedFailure(u"PutSettings", own->Key(), u""); failure < 0) {
    return failure;
  }
  return own->Commit();
}

VNRESULT CSettingsManager::PutSettings(vnSettings::ISettings* settings, uint32_t /*flags*/) {
  return PutSettings(settings);
}

VNRESULT CSettingsManager::EnumSubKeys(const char16_t* key, vnSettings::ISettingsEnum** subkeys) {
  if (subkeys == nullptr) return VN_E_INVALIDARG;
  *subkeys = nullptr;
  if (key == nullptr) return VN_E_INVALIDARG;
  return NoThrow(VN_E_OUTOFMEMORY, [&] {
    std::u16string normal = NormalizeKey(key);
    if (const VNRESULT failure = SwitchedFailure(u"EnumSubKeys", normal, u""); failure < 0) {
      return failure;
    }
    std::vector<std::u16string> names;
    const VNRESULT listed = store_->ListSubKeys(u"", normal, &names);
    if (listed < 0) return listed;
    *subkeys = CNameList::Create(std::move(normal), std::move(names));
    return *subkeys != nullptr ? VN_OK : VN_E_OUTOFMEMORY;
  });
}

VNRESULT CSettingsManager::CreateUserSettings(const char16_t* user, const char16_t* key,
                                              vnSettings::ISettings** settings) {
  return OpenUserSettings(u"CreateUserSettings", user, key, true, settings);
}

VNRESULT CSettingsManager::GetUserSettings(const char16_t* user, const char16_t* key,
                                           vnSettings::ISettings** settings) {
  return OpenUserSettings(u"GetUserSettings", user, key, false, settings);
}

VNRESULT CSettingsManager::CreateUser(const char16_t* user) {
  if (user == nullptr || *user == u'\0') return VN_E_INVALIDARG;
  if (const VNRESULT failure = SwitchedFailure(u"CreateUser", user, u""); failure < 0) {
    return failure;
  }
  return NoThrow(VN_E_OUTOFMEMORY, [&] { return store_->AddUser(user); });
}

VNRESULT CSettingsManager::FindUser(const char16_t* user) {
  if (user == nullptr || *user == u'\0') return VN_E_INVALIDARG;
  if (const VNRESULT failure = SwitchedFailure(u"FindUser", user, u""); failure < 0) {
    return failure;
  }
  return NoThrow(VN_E_OUTOFMEMORY, [&] { return store_->FindUser(user); });
}

VNRESULT CSettingsManager::QueryKey(const char16_t* key, uint32_t /*flags*/) {
  if (key == nullptr) return VN_E_INVALIDARG;
  return NoThrow(VN_E_OUTOFMEMORY, [&] {
    const std::u16string normal = NormalizeKey(key);
    if (normal.empty()) return VN_E_INVALIDARG;
    if (const VNRESULT failure = SwitchedFailure(u"QueryKey", normal, u""); failure < 0) {
      return failure;
    }
    std::vector<SettingsValue> values;
    return store_->ReadKey(u"", normal, &values);
  });
}

}  // namespace vnset

#include "framework/vnSet/settings_object.h"

#include <algorithm>
#include <new>

#include "framework/shared/no_throw.h"
#include "framework/shared/string_object.h"
#include "framework/vnSet/fault_switches.h"
#include "framework/vnSet/key_path.h"
#include "framework/vnSet/name_list.h"
#include "winplat/text.h"

namespace vnset {

using vnframework::NoThrow;

vnSettings::ISettings* CSettings::Create(std::shared_ptr<SettingsStore> store, std::u16string user,
                                         std::u16string key, std::vector<SettingsValue> values) {
  auto* settings = new (std::nothrow) CSettings;
  if (settings == nullptr) return nullptr;
  settings->store_ = std::move(store);
  settings->user_ = std::move(user);
  settings->key_ = std::move(key);
  settings->values_ = std::move(values);
  settings->AddRef();
  return settings;
}

CSettings* CSettings::FromInterface(vnSettings::ISettings* settings) {
  if (settings == nullptr) return nullptr;
  void* own = nullptr;
  if (settings->QueryInterface(&IID_StoredSettings, &own) < 0 || own == nullptr) return nullptr;
  auto* object = static_cast<CSettings*>(static_cast<vnSettings::ISettingsReset*>(own));
  object->Release();  // the caller's reference keeps it alive
  return object;
}

VNRESULT CSettings::Commit() {
  return NoThrow(VN_E_OUTOFMEMORY, [&] {
    std::lock_guard<std::mutex> hold(lock_);
    const VNRESULT stored = store_->Apply(user_, key_, changes_);
    if (stored >= 0) changes_.clear();
    return stored;
  });
}

const SettingsValue* CSettings::Find(std::u16string_view name) const {
  const auto found = std::find_if(values_.begin(), values_.end(), [name](const auto& value) {
    return winplat::EqualsNoCase(value.name, name);
  });
  return found == values_.end() ? nullptr : &*found;
}

VNRESULT CSettings::Read(const char16_t* operation, const char16_t* name, SettingsValue::Type type,
                         const SettingsValue** value) const {
  if (name == nullptr) return VN_E_INVALIDARG;
  if (const VNRESULT failure = SwitchedFailure(operation, key_, name); failure < 0) {
    return failure;
  }
  *value = Find(name);
  if (*value == nullptr) return VN_E_SETTINGS_NOT_FOUND;
  return (*value)->type == type ? VN_OK : VN_E_FAIL;
}

VNRESULT CSettings::Change(const char16_t* operation, SettingsChange change) {
  return NoThrow(VN_E_OUTOFMEMORY, [&] {
    if (const VNRESULT failure = SwitchedFailure(operation, key_, change.value.name); failure < 0) {
      return failure;
    }
    std::lock_guard<std::mutex> hold(lock_);
    const auto same = [&](const SettingsValue& value) {
      return winplat::EqualsNoCase(value.name, change.value.name);
    };
    switch (change.kind) {
      case SettingsChange::Kind::kPut: {
        const auto found = std::find_if(values_.begin(), values_.end(), same);
        if (found != values_.end()) {
          *found = change.value;
        } else {
          values_.push_back(change.value);
        }
        break;
      }
      case SettingsChange::Kind::kDelete: {
        const auto found = std::find_if(values_.begin(), values_.end(), same);
        if (found == values_.end()) return VN_E_SETTINGS_NOT_FOUND;
        values_.erase(found);
        break;
      }
      case SettingsChange::Kind::kClear:
        values_.clear();
        break;
    }
    changes_.push_back(std::move(change));
    return VN_OK;
  });
}

VNRESULT CSettings::GetDword(const char16_t* name, uint32_t* value) {
  if (value == nullptr) return VN_E_INVALIDARG;
  return NoThrow(VN_E_OUTOFMEMORY, [&] {
    std::lock_guard<std::mutex> hold(lock_);
    const SettingsValue* found = nullptr;
    const VNRESULT read = Read(u"GetDword", name, SettingsValue::Type::kDword, &found);
    if (read >= 0) *value = found->dword;
    return read;
  });
}

VNRESULT CSettings::PutDword(const char16_t* name, uint32_t value) {
  if (name == nullptr) return VN_E_INVALIDARG;
  return NoThrow(VN_E_OUTOFMEMORY, [&] {
    SettingsChange change;
    change.value.name = name;
    change.value.type = SettingsValue::Type::kDword;
    change.value.dword = value;
    return Change(u"PutDword", std::move(change));
  });
}

VNRESULT CSettings::GetString(const char16_t* name, char16_t* buffer, uint32_t* chars) {
  if (chars == nullptr) return VN_E_INVALIDARG;
  return NoThrow(VN_E_OUTOFMEMORY, [&] {
    std::lock_guard<std::mutex> hold(lock_);
    const SettingsValue* found = nullptr;
    const VNRESULT read = Read(u"GetString", name, SettingsValue::Type::kString, &found);
    if (read < 0) return read;
    const auto needed = static_cast<uint32_t>(found->text.size() + 1);
    if (buffer == nullptr || *chars < needed) {
      *chars = needed;
      return VN_E_SETTINGS_MORE_DATA;
    }
    std::copy(found->text.begin(), found->text.end(), buffer);
    buffer[needed - 1] = u'\0';
    *chars = needed;
    return VN_OK;
  });
}

VNRESULT CSettings::PutString(const char16_t* name, const char16_t* text) {
  if (name == nullptr) return VN_E_INVALIDARG;
  return NoThrow(VN_E_OUTOFMEMORY, [&] {
    SettingsChange change;
    change.value.name = name;
    change.value.type = SettingsValue::Type::kString;
    change.value.text = text != nullptr ? text : u"";
    return Change(u"PutString", std::move(change));
  });
}

VNRESULT CSettings::PutBinary(const char16_t* name, const uint8_t* data, uint32_t bytes) {
  if (name == nullptr || (data == nullptr && bytes > 0)) return VN_E_INVALIDARG;
  return NoThrow(VN_E_OUTOFMEMORY, [&] {
    SettingsChange change;
    change.value.name = name;
    change.value.type = SettingsValue::Type::kBinary;
    change.value.bytes.assign(data, data + bytes);
    return Change(u"PutBinary", std::move(change));
  });
}

VNRESULT CSettings::DeleteValue(const char16_t* name) {
  if (name == nullptr) return VN_E_INVALIDARG;
  return NoThrow(VN_E_OUTOFMEMORY, [&] {
    SettingsChange change;
    change.kind = SettingsChange::Kind::kDelete;
    change.value.name = name;
    return Change(u"DeleteValue", std::move(change));
  });
}

VNRESULT CSettings::EnumValues(vnSettings::ISettingsEnum** values) {
  if (values == nullptr) return VN_E_INVALIDARG;
  *values = nullptr;
  return NoThrow(VN_E_OUTOFMEMORY, [&] {
    if (const VNRESULT failure = SwitchedFailure(u"EnumValues", key_, u""); failure < 0) {
      return failure;
    }
    std::vector<std::u16string> names;
    {
      std::lock_guard<std::mutex> hold(lock_);
      for (const SettingsValue& value : values_) names.push_back(value.name);
    }
    *values = CNameList::Create(key_, std::move(names));
    return *values != nullptr ? VN_OK : VN_E_OUTOFMEMORY;
  });
}

VNRESULT CSettings::GetStringObject(const char16_t* name, vnLib::IStringObject** text) {
  if (text == nullptr) return VN_E_INVALIDARG;
  *text = nullptr;
  return NoThrow(VN_E_OUTOFMEMORY, [&] {
    std::lock_guard<std::mutex> hold(lock_);
    const SettingsValue* found = nullptr;
    const VNRESULT read = Read(u"GetStringObject", name, SettingsValue::Type::kString, &found);
    if (read < 0) return read;
    *text = vnframework::CStringObject::Create(found->text.c_str());
    return *text != nullptr ? VN_OK : VN_E_OUTOFMEMORY;
  });
}

VNRESULT CSettings::Clear() {
  return NoThrow(VN_E_OUTOFMEMORY, [&] {
    SettingsChange change;
    change.kind = SettingsChange::Kind::kClear;
    return Change(u"Clear", std::move(change));
  });
}

}  // namespace vnset

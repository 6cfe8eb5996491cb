// Registry keys and their values over the platform's registry.
#include <string>

#include "framework/vnLib/configuration.h"
#include "framework/vnLib/operations.h"
#include "winplat/registry.h"
#include "winplat/text.h"

namespace vnLib::core::impl {
namespace {

// Longest key name the registry keeps, in characters.
constexpr DWORD kMaxKeyName = 256;

// True when the test switch RegistryWriteFailure names the value `name`.
bool WriteSwitchedOff(const char16_t* name) {
  return NoThrow(false, [&] {
    const std::optional<std::u16string> failing = ConfigValue(u"RegistryWriteFailure");
    return failing && name != nullptr && winplat::EqualsNoCase(*failing, name);
  });
}

}  // namespace

DWORD RegKeyOpen(HKEY root, const char16_t* subkey, DWORD access, BOOL create, HKEY* key) noexcept {
  if (key == nullptr) return ERROR_INVALID_PARAMETER;
  *key = nullptr;
  if (create) {
    return static_cast<DWORD>(RegCreateKeyExW(root, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                              access, nullptr, key, nullptr));
  }
  return static_cast<DWORD>(RegOpenKeyExW(root, subkey, 0, access, key));
}

DWORD RegKeyClose(HKEY key) noexcept { return static_cast<DWORD>(RegCloseKey(key)); }

DWORD RegGetString(HKEY key, const char16_t* name, std::u16string* text) noexcept {
  if (text == nullptr) return ERROR_INVALID_PARAMETER;
  return NoThrow<DWORD>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> DWORD {
    DWORD type = REG_NONE;
    DWORD bytes = 0;
    LONG code = RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes);
    if (code != ERROR_SUCCESS) return static_cast<DWORD>(code);
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    std::u16string value(bytes / sizeof(char16_t), u'\0');
    code =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes);
    if (code != ERROR_SUCCESS) return static_cast<DWORD>(code);
    value.resize(bytes / sizeof(char16_t));
    while (!value.empty() && value.back() == u'\0') value.pop_back();
    *text = std::move(value);
    return ERROR_SUCCESS;
  });
}

DWORD RegSetString(HKEY key, const char16_t* name, const char16_t* text) noexcept {
  if (text == nullptr) return ERROR_INVALID_PARAMETER;
  if (WriteSwitchedOff(name)) return ERROR_ACCESS_DENIED;
  const std::u16string_view value(text);
  return static_cast<DWORD>(RegSetValueExW(key, name, 0, REG_SZ,
                                           reinterpret_cast<const BYTE*>(value.data()),
                                           static_cast<DWORD>((value.size() + 1) * 2)));
}

DWORD RegGetDword(HKEY key, const char16_t* name, DWORD* value) noexcept {
  if (value == nullptr) return ERROR_INVALID_PARAMETER;
  DWORD type = REG_NONE;
  DWORD read = 0;
  DWORD bytes = sizeof(read);
  const LONG code =
      RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &bytes);
  if (code != ERROR_SUCCESS) return static_cast<DWORD>(code);
  if (type != REG_DWORD || bytes != sizeof(read)) return ERROR_INVALID_DATA;
  *value = read;
  return ERROR_SUCCESS;
}

DWORD RegSetDword(HKEY key, const char16_t* name, DWORD value) noexcept {
  if (WriteSwitchedOff(name)) return ERROR_ACCESS_DENIED;
  return static_cast<DWORD>(RegSetValueExW(key, name, 0, REG_DWORD,
                                           reinterpret_cast<const BYTE*>(&value), sizeof(value)));
}

DWORD RegDeleteValue(HKEY key, const char16_t* name) noexcept {
  return static_cast<DWORD>(RegDeleteValueW(key, name));
}

DWORD RegEnumKey(HKEY key, DWORD index, std::u16string* name) noexcept {
  if (name == nullptr) return ERROR_INVALID_PARAMETER;
  return NoThrow<DWORD>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> DWORD {
    char16_t buffer[kMaxKeyName + 1];
    DWORD length = kMaxKeyName + 1;
    const LONG code =
        RegEnumKeyExW(key, index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
    if (code == ERROR_SUCCESS) name->assign(buffer, length);
    return static_cast<DWORD>(code);
  });
}

}  // namespace vnLib::core::impl

#include "vnLib/RegistryKey.h"

#include "vnLib/CoreApi.h"

namespace vnLib {

CRegistryKey::~CRegistryKey() { Close(); }

bool CRegistryKey::Check(DWORD code) {
  if (code != ERROR_SUCCESS) lastError_ = code;
  return code == ERROR_SUCCESS;
}

bool CRegistryKey::Open(HKEY root, const char16_t* subkey, uint32_t access, bool create) {
  Close();
  HKEY key = nullptr;
  if (!Check(core::Api().RegKeyOpen(root, subkey, access, create ? TRUE : FALSE, &key))) {
    return false;
  }
  key_ = key;
  return true;
}

bool CRegistryKey::GetStringValue(const char16_t* name, std::u16string& text) {
  return Check(core::Api().RegGetString(key_, name, &text));
}

bool CRegistryKey::SetStringValue(const char16_t* name, const char16_t* text) {
  return Check(core::Api().RegSetString(key_, name, text));
}

bool CRegistryKey::GetDwordValue(const char16_t* name, uint32_t& value) {
  DWORD read = 0;
  if (!Check(core::Api().RegGetDword(key_, name, &read))) return false;
  value = read;
  return true;
}

bool CRegistryKey::SetDwordValue(const char16_t* name, uint32_t value) {
  return Check(core::Api().RegSetDword(key_, name, value));
}

bool CRegistryKey::SetBoolValue(const char16_t* name, bool value) {
  return SetDwordValue(name, value ? 1 : 0);
}

bool CRegistryKey::DeleteValue(const char16_t* name) {
  return Check(core::Api().RegDeleteValue(key_, name));
}

uint32_t CRegistryKey::EnumKey(uint32_t index, std::u16string& name) {
  const DWORD code = core::Api().RegEnumKey(key_, index, &name);
  if (code != ERROR_NO_MORE_ITEMS) Check(code);
  return code;
}

void CRegistryKey::Close() {
  if (key_ == nullptr) return;
  core::Api().RegKeyClose(key_);
  key_ = nullptr;
}

}  // namespace vnLib

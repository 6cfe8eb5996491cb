// CRegistryKey wraps one open registry key of the platform's registry: open or create,
// typed reads and writes of its values, subkey enumeration, closed when destroyed. The
// Win32 code of the last failed call is kept for traces. One object is used by one thread
// at a time.
#pragma once

#include <cstdint>
#include <string>

#include "winplat/types.h"

namespace vnLib {

class CRegistryKey {
 public:
  CRegistryKey() = default;
  ~CRegistryKey();
  CRegistryKey(const CRegistryKey&) = delete;
  CRegistryKey& operator=(const CRegistryKey&) = delete;

  // Opens `subkey` of `root` with `access`; with `create` a missing key is created,
  // without it a missing key fails (2). A key held before is closed first.
  bool Open(HKEY root, const char16_t* subkey, uint32_t access, bool create);
  // Reads a string value (REG_SZ or REG_EXPAND_SZ, not expanded).
  bool GetStringValue(const char16_t* name, std::u16string& text);
  // Writes a REG_SZ value.
  bool SetStringValue(const char16_t* name, const char16_t* text);
  // Reads a REG_DWORD value.
  bool GetDwordValue(const char16_t* name, uint32_t& value);
  // Writes a REG_DWORD value.
  bool SetDwordValue(const char16_t* name, uint32_t value);
  // Writes a REG_DWORD value of 1 or 0.
  bool SetBoolValue(const char16_t* name, bool value);
  // Deletes a value.
  bool DeleteValue(const char16_t* name);
  // The name of subkey `index`: 0, ERROR_NO_MORE_ITEMS (259) past the last, or another
  // Win32 code.
  uint32_t EnumKey(uint32_t index, std::u16string& name);
  // True while a key is open.
  bool IsOpen() const { return key_ != nullptr; }
  // The open key, null when none.
  HKEY GetHandle() const { return key_; }
  // The Win32 code of the last call that failed (0 when none did).
  uint32_t GetLastErrorCode() const { return lastError_; }
  // Closes the key; nothing when none is open.
  void Close();

 private:
  // Keeps `code` as the last error when it is one; true for success.
  bool Check(DWORD code);

  HKEY key_ = nullptr;
  DWORD lastError_ = 0;
};

}  // namespace vnLib

// OLE automation values: BSTR strings (a byte count stored before the UTF-16 text, a
// 16-bit zero after it, so a BSTR may also carry raw bytes) and VARIANTs of the types
// the COM stand-ins exchange. Values belong to one thread at a time; the functions may
// be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "winplat/api.h"
#include "winplat/com.h"
#include "winplat/types.h"

using BSTR = WCHAR*;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// A copy of the zero-terminated text; null for null text or when memory runs out.
WINPLAT_API BSTR SysAllocString(const WCHAR* text);
// A string of length characters, copied from text when it is not null (else zeroed).
WINPLAT_API BSTR SysAllocStringLen(const WCHAR* text, UINT length);
// A string of length bytes, copied from bytes when it is not null (else zeroed).
WINPLAT_API BSTR SysAllocStringByteLen(const char* bytes, UINT length);
// Frees a string; null is allowed.
WINPLAT_API void SysFreeString(BSTR text);
// The number of characters (0 for null).
WINPLAT_API UINT SysStringLen(BSTR text);
// The number of bytes (0 for null).
WINPLAT_API UINT SysStringByteLen(BSTR text);

// Results of VarBstrCmp.
constexpr HRESULT VARCMP_LT = 0;
constexpr HRESULT VARCMP_EQ = 1;
constexpr HRESULT VARCMP_GT = 2;
constexpr DWORD LOCALE_USER_DEFAULT = 0x0400;

// Compares two strings (null counts as empty) by their UTF-16 code units, the same under
// every locale; flags are not offered (E_INVALIDARG).
WINPLAT_API HRESULT VarBstrCmp(BSTR left, BSTR right, DWORD locale, ULONG flags);

// Types a VARIANT holds here.
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_UNKNOWN = 13;

struct VARIANT {
  VARTYPE vt;
  union {
    IUnknown* punkVal;
  };
};

// Makes an empty VARIANT.
WINPLAT_API void VariantInit(VARIANT* value);
// Gives back what the VARIANT holds and empties it.
WINPLAT_API HRESULT VariantClear(VARIANT* value);
// Stores source converted to type in destination (which may be source itself);
// DISP_E_TYPEMISMATCH when no conversion exists, destination then unchanged.
WINPLAT_API HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, uint16_t flags,
                                      VARTYPE type);

namespace winplat {

// Owns one BSTR and frees it when destroyed.
class Bstr {
 public:
  Bstr() = default;
  // Takes ownership of text.
  explicit Bstr(BSTR text) : text_(text) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  Bstr& operator=(Bstr&& other) noexcept {
    if (this != &other) {
      SysFreeString(text_);
      text_ = std::exchange(other.text_, nullptr);
    }
    return *this;
  }
  ~Bstr() { SysFreeString(text_); }

  // The string, or null.
  BSTR get() const { return text_; }
  // Frees the string held and returns where an out parameter stores the new one.
  BSTR* out() {
    SysFreeString(std::exchange(text_, nullptr));
    return &text_;
  }
  // The characters as text.
  std::u16string text() const { return std::u16string(text_, SysStringLen(text_)); }
  // The bytes, for a string that carries raw bytes.
  std::vector<uint8_t> bytes() const {
    const auto* data = reinterpret_cast<const uint8_t*>(text_);
    return std::vector<uint8_t>(data, data + SysStringByteLen(text_));
  }

 private:
  BSTR text_ = nullptr;
};

// Owns one VARIANT and clears it when destroyed.
class Variant {
 public:
  Variant() { VariantInit(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&value_); }

  // The VARIANT, for out parameters and calls.
  VARIANT* get() { return &value_; }
  // What the VARIANT holds.
  const VARIANT* operator->() const { return &value_; }

 private:
  VARIANT value_;
};

}  // namespace winplat

// BSTR strings: a 32-bit byte count, the characters, and a 16-bit zero, in one block
// whose address after the count is the BSTR.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "winplat/automation.h"
#include "winplat/text.h"

namespace {

using ByteCount = uint32_t;

BSTR AllocateBytes(const void* data, UINT length) {
  const size_t total = sizeof(ByteCount) + size_t{length} + sizeof(WCHAR);
  auto* block = static_cast<uint8_t*>(std::malloc(total));
  if (block == nullptr) return nullptr;
  const ByteCount count = length;
  std::memcpy(block, &count, sizeof count);
  uint8_t* text = block + sizeof(ByteCount);
  if (data != nullptr) {
    std::memcpy(text, data, length);
  } else {
    std::memset(text, 0, length);
  }
  std::memset(text + length, 0, sizeof(WCHAR));
  return reinterpret_cast<BSTR>(text);
}

uint8_t* BlockOf(BSTR text) { return reinterpret_cast<uint8_t*>(text) - sizeof(ByteCount); }

}  // namespace

BSTR SysAllocString(const WCHAR* text) {
  if (text == nullptr) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(winplat::WideLength(text)));
}

BSTR SysAllocStringLen(const WCHAR* text, UINT length) {
  if (length > (UINT32_MAX - sizeof(ByteCount) - sizeof(WCHAR)) / sizeof(WCHAR)) return nullptr;
  return AllocateBytes(text, length * static_cast<UINT>(sizeof(WCHAR)));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT length) {
  if (length > UINT32_MAX - sizeof(ByteCount) - sizeof(WCHAR)) return nullptr;
  return AllocateBytes(bytes, length);
}

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(BlockOf(text));
}

UINT SysStringByteLen(BSTR text) {
  if (text == nullptr) return 0;
  ByteCount count = 0;
  std::memcpy(&count, BlockOf(text), sizeof count);
  return count;
}

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / static_cast<UINT>(sizeof(WCHAR)); }

HRESULT VarBstrCmp(BSTR left, BSTR right, DWORD, ULONG flags) {
  if (flags != 0) return E_INVALIDARG;
  const std::u16string_view a(left != nullptr ? left : u"", SysStringLen(left));
  const std::u16string_view b(right != nullptr ? right : u"", SysStringLen(right));
  const int order = a.compare(b);
  return order < 0 ? VARCMP_LT : order == 0 ? VARCMP_EQ : VARCMP_GT;
}

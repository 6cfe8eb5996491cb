// Text forms of GUIDs.
#include "winplat/guid.h"

#include <cstring>

#include "winplat/format.h"

// Compares GUIDs byte by byte and converts them to and from their braced hexadecimal text.
// StringFromGUID2 wraps GuidToString for callers that bring a buffer of fixed size. ParseGuid goes
// the other way: it takes only the exact shape GuidToString writes, with digits in either letter
// case, and leaves *guid untouched when it fails.
bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

int StringFromGUID2(REFGUID guid, WCHAR* buffer, int size) {
  const std::u16string text = winplat::GuidToString(guid);
  // A negative size is refused before the cast, which would turn it into a huge one.
  if (size < 0 || !winplat::CopyToWideBuffer(text, buffer, static_cast<size_t>(size))) return 0;
  // The count includes the terminating null: 38 characters give 39.
  return static_cast<int>(text.size() + 1);
}

namespace winplat {
namespace {

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

std::u16string GuidToString(REFGUID guid) {
  const uint8_t* d = guid.Data4;
  return FormatW(u"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                 guid.Data3, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
}

bool ParseGuid(std::u16string_view text, GUID* guid) {
  constexpr std::u16string_view kShape = u"{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  if (!guid || text.size() != kShape.size()) return false;
  uint8_t bytes[16];
  int nibbles = 0;
  for (size_t i = 0; i < kShape.size(); ++i) {
    if (kShape[i] != u'X') {
      if (text[i] != kShape[i]) return false;
      continue;
    }
    const int value = HexValue(text[i]);
    if (value < 0) return false;
    // Two digits make a byte, high one first: "A5" stores 0x0A, then 0xA5.
    bytes[nibbles / 2] =
        static_cast<uint8_t>(nibbles % 2 ? (bytes[nibbles / 2] << 4) | value : value);
    ++nibbles;
  }
  // The text lists Data1-3 most significant byte first.
  GUID parsed;
  parsed.Data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                 (uint32_t{bytes[2]} << 8) | bytes[3];
  parsed.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  parsed.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(parsed.Data4, bytes + 8, 8);
  *guid = parsed;
  return true;
}

}  // namespace winplat

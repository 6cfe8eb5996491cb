// _TALGUID identifies object classes (object IDs) and interfaces (IIDs) of the framework.
// It is laid out byte for byte as a Windows GUID (Data1-3 little-endian), and two values
// are equal only when all 16 bytes are equal. Values are immutable; any thread may use them.
#pragma once

#include <cstdint>
#include <cstring>

struct _TALGUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(_TALGUID) == 16, "_TALGUID must be 16 bytes");

// True when all 16 bytes of the two identifiers are equal.
inline bool IsEqualTALGUID(const _TALGUID& a, const _TALGUID& b) {
  return std::memcmp(&a, &b, sizeof(_TALGUID)) == 0;
}

// The base interface every framework object answers: the all-zero identifier.
inline constexpr _TALGUID IID_TalBase = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

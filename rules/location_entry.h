// LocationEntry, one location rule as a rule file states it, and HashLocation, the
// hashed form of a name that the location index searches by. Plain values; one thread at
// a time.

#ifndef RULES_LOCATION_ENTRY_H_
#define RULES_LOCATION_ENTRY_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace rules {

struct LocationEntry {
  // Kind values: the tag that held the entry.
  static constexpr int32_t kDomain = 0;
  static constexpr int32_t kUrl = 1;
  static constexpr int32_t kHostname = 2;
  static constexpr int32_t kNetwork = 3;

  int32_t Kind = kDomain;
  // The entry's text, entity-decoded.
  std::u16string Name;
  // Network entries: the first and last address, first octet in the top byte.
  uint32_t RangeStart = 0;
  uint32_t RangeEnd = 0;
  // The trusted domain or TD text the entry belongs to; empty without group.
  std::u16string Group;
};

struct HashLocation {
  // Info bits; the group index stands in bits 0-15 and the name's byte length in 16-27.
  static constexpr uint32_t kAlwaysSet = 0x80000000;
  static constexpr uint32_t kHasGroup = 0x20000000;
  static constexpr uint32_t kNumeric = 0x10000000;
  static constexpr uint32_t kGroupIndexMask = 0x0000FFFF;
  static constexpr int kLengthShift = 16;
  // Exclusive limits of the fields.
  static constexpr size_t kLengthLimit = 4096;
  static constexpr size_t kGroupLimit = 65536;

  uint32_t Hash = 0;
  uint32_t Info = 0;
  uint32_t ReverseHash = 0;
};

}  // namespace rules

#endif  // RULES_LOCATION_ENTRY_H_

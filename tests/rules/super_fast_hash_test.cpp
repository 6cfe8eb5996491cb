#include "rules/super_fast_hash.h"

#include <gtest/gtest.h>

namespace rules {
namespace {

// Golden values worked by hand from the algorithm: h starts as the length; each 4-byte
// block does h += b0|b1<<8; h ^= ((b2|b3<<8) << 11) ^ (h << 16); h += h >> 11; the tail
// and the final avalanche follow. The intermediate h after the blocks and tail is shown.
TEST(SuperFastHashTest, GoldenValues) {
  struct Case {
    std::string_view bytes;
    uint32_t hash;
    uint32_t reversed;
  };
  const Case cases[] = {
      // No bytes: 0 both ways.
      {"", 0, 0},
      // One byte 0xE9 read as 233: h = 1 + 233 = 234; h ^= h << 10 -> 0x3A8EA;
      // h += h >> 1 -> 0x57D5F; avalanche -> 0x7D1D8EEA. Read as -23 it would differ.
      {"\xE9", 0x7D1D8EEA, 0x7D1D8EEA},
      // "com", 3-byte tail: h = 3 + 0x6F63; ^= h << 16; ^= 'm' << 18; += h >> 11 gives
      // 0x6EE049B3 -> 0x09C72C01. Reversed "moc": tail 0x6F0A4EFD -> 0xD27A9A39.
      {"com", 0x09C72C01, 0xD27A9A39},
      // "example": block "exam" -> 0x7B16D15A, tail "ple" -> 0x475226F1 -> 0xB36666F3.
      // Reversed "elpmaxe": block -> 0x6F15CD69, tail -> 0x2B4DAED2 -> 0x843D1F97.
      {"example", 0xB36666F3, 0x843D1F97},
      // Four blocks: 0x6B0D7085, 0xBDCCCC55, 0x8234A14D, 0x8EFF051F -> 0xAAD9FCB3.
      // Reversed: 0x6503B466, 0x46AD755F, 0xAA340998, 0xD0C14DEF -> 0x0DCD7E6D.
      {"shop.example.net", 0xAAD9FCB3, 0x0DCD7E6D},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SuperFastHash(c.bytes), c.hash) << c.bytes;
    EXPECT_EQ(ReversedSuperFastHash(c.bytes), c.reversed) << c.bytes;
  }
}

}  // namespace
}  // namespace rules

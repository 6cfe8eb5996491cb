#include "rules/ipv4.h"

#include <gtest/gtest.h>

#include <string>

namespace rules {
namespace {

TEST(ParseIPv4Test, Table) {
  struct Case {
    std::u16string text;
    uint32_t address;
  };
  const Case cases[] = {
      {u"10.0.0.1", 0x0A000001},
      {u"255.255.255.255", 0xFFFFFFFF},
      {u"1..2.3.4", 0x01020304},    // empty parts are dropped
      {u".1.2.3.4.", 0x01020304},
      {u"1.2.3", 0},                // three parts
      {u"1.2.3.4.5", 0},            // five parts
      {u"1.2.3.1234", 0},           // a 4-digit part
      {u"", 0},
      {u"1....2....3....4", 0x01020304},
      {u"1....2....3....4....", 0},  // 20 characters
      {u"1.2.0.256", 0x01020100},   // 256 spills into the next byte (OR, no carry)
      {u"999.0.0.0", 0xE7000000},   // 999 << 24 keeps its low 32 bits
      {u"-1.0.0.0", 0xFF000000},    // atoi reads a sign; shifted through 64 bits
      {u"0.0.0.-1", 0xFFFFFFFF},
      {u" 1.2.3.4x", 0x01020304},   // atoi skips leading blanks and stops at 'x'
      {u"a.b.c.d", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseIPv4(c.text), c.address) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(ParseNetworkTest, Table) {
  struct Case {
    std::string text;
    bool parsed;
    uint32_t start;
    uint32_t end;
  };
  const Case cases[] = {
      {"192.168.0.0/255.255.0.0", true, 0xC0A80000, 0xC0A8FFFF},
      // Host bits in the start carry the end beyond the network.
      {"10.0.0.1/255.255.255.0", true, 0x0A000001, 0x0A000100},
      // A rejected address or mask, without '/', or 256 bytes and more: rejected, the
      // entry untouched.
      {"1.2.3.4/bad", false, 7, 7},
      {"bogus/bogus", false, 7, 7},
      {"0.0.0.0/0.0.0.0", true, 0, 0xFFFFFFFF},
      {"10.0.0.0", false, 7, 7},
      {std::string(256, '1') + "/255.0.0.0", false, 7, 7},
  };
  for (const Case& c : cases) {
    LocationEntry entry;
    entry.RangeStart = entry.RangeEnd = 7;
    EXPECT_EQ(ParseNetwork(c.text, entry), c.parsed) << c.text;
    EXPECT_EQ(entry.RangeStart, c.start) << c.text;
    EXPECT_EQ(entry.RangeEnd, c.end) << c.text;
  }
}

}  // namespace
}  // namespace rules

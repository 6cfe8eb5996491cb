#include "rules/net_locations.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "rules/super_fast_hash.h"

namespace rules {
namespace {

// Hashes of "example" and "com" forwards and reversed (see super_fast_hash_test.cpp).
constexpr uint32_t kExample = 0xB36666F3;
constexpr uint32_t kExampleReversed = 0x843D1F97;
constexpr uint32_t kCom = 0x09C72C01;
constexpr uint32_t kComReversed = 0xD27A9A39;

// prefix followed by the decimal digits of n.
std::u16string Numbered(std::u16string prefix, int n) {
  for (char digit : std::to_string(n)) prefix += static_cast<char16_t>(digit);
  return prefix;
}

LocationEntry Entry(int32_t kind, std::u16string name, std::u16string group = u"") {
  LocationEntry entry;
  entry.Kind = kind;
  entry.Name = std::move(name);
  entry.Group = std::move(group);
  return entry;
}

TEST(NetLocationsTest, NewIndexHoldsOnlyTheStarPattern) {
  const NetLocations locations;
  EXPECT_EQ(locations.LabelPatterns.Items(), std::vector<std::string>{"*"});
  EXPECT_TRUE(locations.Groups.empty());
  EXPECT_TRUE(locations.Entries.empty());
}

// Info = bit 31 | length << 16 | bit 28 for 0-9 '*' '.' only | bit 29 + group index.
TEST(NetLocationsTest, InfoWordsOfHostNumericAndGroupedNames) {
  NetLocations locations;
  ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kHostname, u"SHOP.Example.Net")));
  ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kDomain, u"192.168.0.1")));
  ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kDomain, u"example.com", u"Bank")));
  ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kDomain, u"example.org", u"Other")));
  ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kUrl, u"10.0.0.1/login", u"Bank")));

  ASSERT_EQ(locations.HostLocations.size(), 1u);
  const HashLocation& host = locations.HostLocations[0];
  EXPECT_EQ(host.Hash, 0xAAD9FCB3u);  // "shop.example.net", lower-cased first
  EXPECT_EQ(host.ReverseHash, 0x0DCD7E6Du);
  EXPECT_EQ(host.Info, 0x80000000u | (16u << 16));

  ASSERT_EQ(locations.DomainLocations.size(), 3u);
  EXPECT_EQ(locations.DomainLocations[0].Info, 0x80000000u | 0x10000000u | (11u << 16));
  EXPECT_EQ(locations.DomainLocations[1].Info, 0x80000000u | 0x20000000u | (11u << 16) | 0u);
  EXPECT_EQ(locations.DomainLocations[2].Info, 0x80000000u | 0x20000000u | (11u << 16) | 1u);

  // URLs are never marked numeric, even when made of digits and dots.
  ASSERT_EQ(locations.UrlLocations.size(), 1u);
  EXPECT_EQ(locations.UrlLocations[0].Info, 0x80000000u | 0x20000000u | (14u << 16) | 0u);
  EXPECT_EQ(locations.Groups.Items(), (std::vector<std::u16string>{u"Bank", u"Other"}));
  EXPECT_EQ(locations.Entries.size(), 5u);
}

TEST(NetLocationsTest, WildcardPrefixRoutesHostNamesToDomains) {
  NetLocations locations;
  ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kHostname, u"*.example.com")));
  ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kHostname, u"example.com")));
  ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kDomain, u"*.example.com")));
  ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kDomain, u"example.com")));
  ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kNetwork, u"10.0.0.0/255.0.0.0")));

  const uint32_t hash = SuperFastHash("example.com");
  ASSERT_EQ(locations.HostLocations.size(), 1u);
  EXPECT_EQ(locations.HostLocations[0].Hash, hash);
  ASSERT_EQ(locations.DomainLocations.size(), 3u);
  for (const HashLocation& domain : locations.DomainLocations) {
    EXPECT_EQ(domain.Hash, hash);
    EXPECT_EQ(domain.Info, 0x80000000u | (11u << 16));
  }
  EXPECT_EQ(locations.Entries.size(), 5u);  // the network is kept, not indexed
}

TEST(NetLocationsTest, FinalizeSortsByHashThenReverseHash) {
  NetLocations locations;
  for (const char16_t* name : {u"c.example", u"a.example", u"b.example", u"d.example"}) {
    ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kDomain, name)));
  }
  ASSERT_TRUE(locations.Finalize(-1));
  for (size_t i = 1; i < locations.DomainLocations.size(); ++i) {
    EXPECT_LE(locations.DomainLocations[i - 1].Hash, locations.DomainLocations[i].Hash);
  }
}

// a*.example.com: labels a* (pattern 1), example, com. Records at 1, then a*'s children
// at ChildBase 4 (count) with example's record at 5, then its children at 8 with com at 9.
TEST(NetLocationsTest, FlattensWildcardDomainIntoTrieWords) {
  NetLocations locations;
  ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kDomain, u"a*.example.com")));
  ASSERT_TRUE(locations.Finalize(-1));
  const std::vector<uint32_t> expected = {
      1,                                   // top-level nodes
      0, (0x4001u << 16) | 0x0004, 0,      // a*: pattern 1 | 0x4000, ChildBase 4
      1,                                   // children of a*
      kExample, 8, kExampleReversed,       // example: ChildBase 8
      1,                                   // children of example
      kCom, 0x80000000, kComReversed,      // com: leaf, no group
  };
  EXPECT_EQ(locations.DomainPatternTable, expected);
  EXPECT_EQ(locations.LabelPatterns.Items(), (std::vector<std::string>{"*", "a*"}));
  EXPECT_EQ(locations.HostPatternTable, std::vector<uint32_t>{0});  // an empty trie
}

TEST(NetLocationsTest, TrieMarksNumericMultiStarAndKeepsFirstGroup) {
  NetLocations locations;
  ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kDomain, u"192.168.*.*")));
  ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kHostname, u"a**b.x.com", u"G1")));
  ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kHostname, u"a**b.x.com", u"G2")));
  ASSERT_TRUE(locations.Finalize(-1));

  // 192 -> 168 -> * -> *: every node word carries bit 28.
  const std::vector<uint32_t>& domains = locations.DomainPatternTable;
  ASSERT_EQ(domains.size(), 1u + 3 + 3 * (1 + 3));
  for (size_t record : {2u, 6u, 10u, 14u}) EXPECT_NE(domains[record] & 0x10000000u, 0u) << record;

  // a**b (pattern 1, two stars: bit 27) -> x -> com; the leaf keeps G1's index 0 and the
  // second name adds nothing but its group.
  const std::vector<uint32_t>& hosts = locations.HostPatternTable;
  ASSERT_EQ(hosts.size(), 12u);
  EXPECT_EQ(hosts[2], (0x4001u << 16) | 0x08000000u | 4u);
  EXPECT_EQ(hosts[10], 0x80000000u | 0u);
  EXPECT_EQ(locations.Groups.Items(), (std::vector<std::u16string>{u"G1", u"G2"}));
}

TEST(NetLocationsTest, TopLevelStarAndPatternLabelsStaySeparate) {
  NetLocations locations;
  ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kDomain, u"*.*.example")));
  ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kDomain, u"x*.example")));
  ASSERT_TRUE(locations.Finalize(-1));
  ASSERT_EQ(locations.DomainPatternTrie.Nodes().size(), 2u);
  EXPECT_EQ(locations.DomainPatternTrie.Nodes()[0].PatternIndex, 0u);  // "*"
  EXPECT_EQ(locations.DomainPatternTrie.Nodes()[1].PatternIndex, 1u);  // "x*"
}

// Values that do not fit their bit fields fail instead of spilling into other fields.
TEST(NetLocationsTest, OversizedFieldsFailTheIndex) {
  NetLocations names;
  EXPECT_TRUE(names.AddLocation(Entry(LocationEntry::kDomain, std::u16string(4095, u'a'))));
  EXPECT_FALSE(names.AddLocation(Entry(LocationEntry::kDomain, std::u16string(4096, u'a'))));
  EXPECT_FALSE(names.AddLocation(Entry(LocationEntry::kUrl, std::u16string(4096, u'a'))));
  EXPECT_FALSE(names.AddLocation(Entry(LocationEntry::kDomain, std::u16string(4096, u'*'))));
  EXPECT_EQ(names.DomainLocations.size(), 1u);

  NetLocations groups;
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(groups.GetGroupIndex(Numbered(u"g", i)), uint32_t(i));
  EXPECT_FALSE(groups.AddLocation(Entry(LocationEntry::kDomain, u"example.com", u"one more")));
  EXPECT_TRUE(groups.AddLocation(Entry(LocationEntry::kDomain, u"example.com", u"g7")));
  EXPECT_EQ(groups.DomainLocations.size(), 1u);

  // Pattern indexes 1 to 2,047 fit 11 bits; a new label after them does not.
  NetLocations patterns;
  for (int i = 1; i < 2048; ++i) {
    ASSERT_TRUE(patterns.AddLocation(Entry(LocationEntry::kDomain, Numbered(u"x.p", i) + u"*")));
  }
  EXPECT_FALSE(patterns.AddLocation(Entry(LocationEntry::kDomain, u"x.last*")));
  EXPECT_TRUE(patterns.AddLocation(Entry(LocationEntry::kDomain, u"y.p7*")));  // a known label
  EXPECT_EQ(patterns.LabelPatterns.size(), 2048u);
}

TEST(NetLocationsTest, ChildBaseBeyond16BitsFailsAndKeepsTheTable) {
  // Each name "hN.*" is a top-level node with one child; the child bases pass 65,535
  // once 1 + 3T + 4(T - 1) does, at T = 9,363 names.
  NetLocations locations;
  for (int i = 0; i < 9000; ++i) {
    ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kDomain, Numbered(u"h", i) + u".*")));
  }
  ASSERT_TRUE(locations.Finalize(-1));
  const std::vector<uint32_t> fitting = locations.DomainPatternTable;
  EXPECT_EQ(fitting.size(), 1u + 9000 * 7);
  for (int i = 9000; i < 9400; ++i) {
    ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kDomain, Numbered(u"h", i) + u".*")));
  }
  EXPECT_FALSE(locations.Finalize(-1));
  EXPECT_EQ(locations.DomainPatternTable, fitting);
}

// Lower-casing maps A-Z only, whatever the C locale; the hash is then taken over the
// Windows-1252 bytes, so U+00C4 stays 0xC4 and U+00E9 becomes 0xE9.
TEST(NetLocationsTest, NormalizationIgnoresTheCLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::vector<HashLocation> results;
  for (const char* locale : {"C", "C.UTF-8"}) {
    if (std::setlocale(LC_ALL, locale) == nullptr) continue;
    NetLocations locations;
    ASSERT_TRUE(locations.AddLocation(Entry(LocationEntry::kHostname, u"\u00C4BC.\u00E9X")));
    results.push_back(locations.HostLocations.at(0));
  }
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_FALSE(results.empty());
  for (const HashLocation& result : results) {
    EXPECT_EQ(result.Hash, SuperFastHash("\xC4" "bc.\xE9x"));
    EXPECT_EQ(result.Info, 0x80000000u | (6u << 16));
  }
}

}  // namespace
}  // namespace rules

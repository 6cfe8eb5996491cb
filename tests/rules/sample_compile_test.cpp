/*
 * Compiles the sample definitions and checks the tables that come out of them: location lists, the
 * wildcard trie, trusted domain tags, indicators and URL weights, and finally the encoded stream
 * read back. The tests share one const result, built on first use, so they can run in any order.
 * The expected counts and texts follow the content of the sample files, and a change there has to
 * be matched here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "rules/io/memory_file.h"
#include "rules/io/record_encoding.h"
#include "rules/io/rule_counts.h"
#include "rules/io/rule_dispatch.h"
#include "rules/super_fast_hash.h"
#include "rules_io_support.h"

namespace rules {
namespace {

using testing::ConfigurationPtr;
using testing::NewConfiguration;

// The sample definitions folder, compiled once for the whole suite.
struct CompiledSample {
  ConfigurationPtr configuration = NewConfiguration();
  IndicatorsData indicators;
  bool compiled = false;
  RuleCounts counts;
};

// The static is filled by the first call and later calls return the same object. The rule counts
// are kept outside the sample, so they are reset just before the compile and copied right after
// it, before other work can change them.
const CompiledSample& Sample() {
  static const CompiledSample sample = [] {
    CompiledSample compiled;
    SetRuleCounts({});
    compiled.compiled = ReadRuleFiles(testing::RuleFilePaths(testing::SampleDefinitions()),
                                      *compiled.configuration, compiled.indicators, ReadPacing{});
    compiled.counts = GetRuleCounts();
    return compiled;
  }();
  return sample;
}

class SampleCompileTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so a failed compile shows as that
  // and not as a row of table mismatches.
  void SetUp() override { ASSERT_TRUE(Sample().compiled); }

  const Configuration& configuration_ = *Sample().configuration;
  const IndicatorsData& indicators_ = Sample().indicators;
};

TEST_F(SampleCompileTest, LocationTablesHoldEveryRule) {
  // The last three counts need not add up to `entries`. PopularSite has 7 entries but 1 + 1 + 3 =
  // 5 locations; its two wildcard names are found in DomainPatternTable, which the trie test
  // checks.
  struct Expected {
    const char* list;
    const NetLocations& locations;
    size_t entries, urls, hosts, domains;
  };
  const Configuration& c = configuration_;
  const Expected expected[] = {
      {"SafeList", c.SafeListLocations, 12, 1, 1, 5},
      {"SafeListException", c.SafeListExceptionLocations, 2, 0, 1, 1},
      {"Identifier", c.IdentifierLocations, 5, 2, 2, 1},
      {"PopularSite", c.PopularSiteLocations, 7, 1, 1, 3},
      {"SearchService", c.SearchServiceLocations, 3, 1, 1, 1},
      {"WebHosting", c.WebHostingLocations, 4, 0, 0, 2},
      {"TrustedDomain", c.TrustedDomainLocations, 9, 0, 0, 9},
  };
  for (const Expected& list : expected) {
    SCOPED_TRACE(list.list);
    EXPECT_EQ(list.locations.Entries.size(), list.entries);
    EXPECT_EQ(list.locations.UrlLocations.size(), list.urls);
    EXPECT_EQ(list.locations.HostLocations.size(), list.hosts);
    EXPECT_EQ(list.locations.DomainLocations.size(), list.domains);
  }
  EXPECT_EQ(c.SafeListLocations.Groups.Items(),
            (std::vector<std::u16string>{u"example-bank.com", u"shop.example.org"}));
  EXPECT_EQ(c.SafeListLocations.LabelPatterns.Items(),
            (std::vector<std::string>{"*", "eb*", "pay*"}));
  EXPECT_EQ(Sample().counts.urlRules, 3u);
  EXPECT_EQ(Sample().counts.hostnameRules, 2u);
  // The Latin-1 name is hashed over its Windows-1252 bytes.
  const std::string latin1 = "caf\xE9.example";
  bool found = false;
  for (const HashLocation& location : c.PopularSiteLocations.DomainLocations) {
    // The shift binds tighter than the mask, so this reads bits 16 to 27 of Info: 0x000C0000 would
    // give 12. The hash and the field must match in the same location.
    found =
        found || (location.Hash == SuperFastHash(latin1) && (location.Info >> 16 & 0xFFF) == 12);
  }
  EXPECT_TRUE(found);
}

// The table is a run of sibling groups, each a count followed by three words per label: the hash,
// the flags with the index of the child group in the low bits, and the reversed hash. The root
// group takes 1 + 2 * 3 = 7 words, so the group under news* starts at 7. Its two groups of one
// label take 4 words each, which puts the group under 203 at 15, and three more such groups end
// the table at 27.
TEST_F(SampleCompileTest, WildcardNamesBecomeTheFlattenedTrie) {
  // PopularSites: news*.example.com and 203.0.113.*; the pattern label sorts first (hash 0).
  const std::vector<uint32_t>& table = configuration_.PopularSiteLocations.DomainPatternTable;
  // Fatal, because the lines below index the table up to word 25 and would read past the end of a
  // shorter one.
  ASSERT_EQ(table.size(), 27u);
  EXPECT_EQ(table[0], 2u);
  const std::vector<uint32_t> newsPath = {0,
                                          0x40010007,
                                          0,  // news*: pattern 1, children at 7
                                          SuperFastHash("203"),
                                          0x1000000F,
                                          ReversedSuperFastHash("203"),  // numeric, children at 15
                                          1,
                                          SuperFastHash("example"),
                                          0x0000000B,
                                          ReversedSuperFastHash("example"),
                                          1,
                                          SuperFastHash("com"),
                                          0x80000000,
                                          ReversedSuperFastHash("com")};
  EXPECT_EQ(std::vector<uint32_t>(table.begin() + 1, table.begin() + 15), newsPath);
  // The groups below 203 start at 15, 19 and 23, so the last label fills words 24 to 26 and this
  // is its middle one. The value joins the leaf bit seen on "com", 0x80000000, with the numeric
  // bit seen on "203", 0x10000000.
  EXPECT_EQ(table[25], 0x90000000u);  // the final "*" of 203.0.113.*: numeric leaf
}

TEST_F(SampleCompileTest, TrustedDomainsCarryTheirTags) {
  // at() throws when the domain is missing, which ends the test as a failure instead of adding an
  // empty entry as operator[] would.
  const TrustedDomainInfo& bank = configuration_.TrustedDomains.at(u"example-bank.com");
  EXPECT_EQ(bank.CN, u"Example Bank & Trust");
  EXPECT_TRUE(bank.NT);
  EXPECT_EQ(bank.UT, (std::vector<std::u16string>{u"Bank", u"Online Banking"}));
  EXPECT_EQ(bank.DT, (std::vector<std::u16string>{u"example-bank.net", u"example-bank.co.uk",
                                                  u"eb-mail.example"}));
  const TrustedDomainInfo& books = configuration_.TrustedDomains.at(u"b\u00FCcher.example");
  EXPECT_EQ(books.CN, u"B\u00FCcher & Co");
  EXPECT_FALSE(books.NT);

  const FastTagSearch& tt = configuration_.TTSearch;
  EXPECT_EQ(tt.Domains.Items(),
            (std::vector<std::u16string>{u"b\u00FCcher.example", u"example-bank.com",
                                         u"shop.example.org"}));
  // DomainIndex counts into the Domains list above, so {bank, 1} means example-bank.com and
  // {shopping, 2} means shop.example.org. One text can belong to several domains, and the order is
  // by text, then by index. Case is folded here, while UT above keeps "Bank" as written.
  std::vector<std::pair<std::u16string, uint16_t>> tags;
  for (const FastTag& tag : tt.Tags) tags.emplace_back(tag.Text, tag.DomainIndex);
  EXPECT_EQ(tags,
            (std::vector<std::pair<std::u16string, uint16_t>>{
                {u"bank", 0}, {u"bank", 1}, {u"books", 0}, {u"finance", 1}, {u"shopping", 2}}));
  EXPECT_EQ(configuration_.CTSearch.Tags.size(), 3u);
}

TEST_F(SampleCompileTest, IndicatorsKeepTheirExpressionsAndWeights) {
  ASSERT_EQ(indicators_.Indicators.size(), 2u);
  const Indicator& first = indicators_.Indicators[0];
  // 1.5 and 0.25 have exact binary forms, so comparing the floats with == is sound here.
  EXPECT_EQ(first.OnWeight.Value, 1.5f);
  EXPECT_EQ(first.OffWeight.Value, 0.25f);
  EXPECT_EQ(first.Rule.OperatorID, 1);
  EXPECT_EQ(first.Rule.TDPriority, 300);
  EXPECT_EQ(first.Rule.Category.Code, 3);
  ASSERT_EQ(first.Rule.Expressions.size(), 2u);
  // The first expression carries a list in Values, the second a single text in Value.
  EXPECT_EQ(first.Rule.Expressions[0].Value.Values,
            (std::vector<std::u16string>{u"login", u"sign in", u"password"}));
  EXPECT_EQ(first.Rule.Expressions[1].Value.Value, u"terms & conditions");
  EXPECT_EQ(first.Rule.Expressions[1].Value.ValueType, 2);

  // URL analysis: 0.125 -> 12, 2.0 -> 200, 3.0 -> 44, -0.5 -> 207, ordered by key hash.
  const CURLAnalysisData& analysis = configuration_.UrlAnalysis;
  // Hashes and Weights are parallel arrays, where entry i of one belongs to entry i of the other.
  // Pairing them checks that sorting by hash moved each weight along with its key.
  std::vector<std::pair<uint32_t, uint8_t>> weights;
  for (size_t i = 0; i < analysis.Hashes.size(); ++i)
    weights.emplace_back(analysis.Hashes[i], analysis.Weights[i]);
  std::vector<std::pair<uint32_t, uint8_t>> expected = {{SuperFastHash("login"), 12},
                                                        {SuperFastHash("Verify"), 200},
                                                        {SuperFastHash("account"), 44},
                                                        {SuperFastHash("free"), 207}};
  // The order of the hashes cannot be seen from the words, so the expected pairs are sorted too;
  // pairs compare by hash first and by weight only when hashes are equal.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(weights, expected);
  EXPECT_EQ(analysis.Words, (std::vector<std::u16string>{u"secure", u"update", u"confirm"}));
}

// Comparing the two encodings replaces a comparison field by field: a value of the stream that the
// reader lost or altered would change the second set of bytes.
TEST_F(SampleCompileTest, EncodingReadsBackToTheSameBytes) {
  const std::vector<uint8_t> stream = testing::EncodedStream(configuration_, indicators_);
  MemoryFile reader;
  ASSERT_TRUE(reader.StartReading(stream));
  ConfigurationPtr reread = NewConfiguration();
  IndicatorsData rereadIndicators;
  ASSERT_TRUE(ReadRulesStream(reader, *reread, rereadIndicators));
  // The reader has to use up the whole stream; bytes left over would mean that it and the writer
  // disagree about the layout.
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_EQ(testing::EncodedStream(*reread, rereadIndicators), stream);
}

}  // namespace
}  // namespace rules

#include "rules/io/rule_readers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine_root.h"
#include "rules/io/rule_counts.h"
#include "rules/io/rule_dispatch.h"
#include "rules/io/rule_files.h"
#include "rules_io_support.h"

namespace rules {
namespace {

using testing::ConfigurationPtr;
using testing::NewConfiguration;

// Names and groups of a list's entries, as "name|group".
std::vector<std::u16string> EntriesOf(const NetLocations& locations) {
  std::vector<std::u16string> entries;
  for (const LocationEntry& entry : locations.Entries)
    entries.push_back(entry.Name + u"|" + entry.Group);
  return entries;
}

bool ReadList(Configuration& configuration, RuleFileKind kind, std::string_view text) {
  return ReadRuleList(text, configuration, kind, ReadPacing{});
}

TEST(RuleReadersTest, SafeListGroupsEntriesByTheirTrustedDomain) {
  ConfigurationPtr configuration = NewConfiguration();
  Configuration& c = *configuration;
  c.TrustedDomains[u"bank.example"];
  ASSERT_TRUE(ReadList(c, RuleFileKind::kSafeList,
                       "<Domain>before.example</Domain>\r\n"
                       "<Trusted.Domain D=\"bank.example\">\r\n"
                       "<Hostname>www.bank.example</Hostname>\r\n"
                       "<Network>10.0.0.0/255.255.255.0</Network>\r\n"
                       "</Trusted.Domain>\r\n"
                       "<Trusted.Domain D=\"shop.example\">\r\n"
                       "<Network>10.1.0.0/255.255.0.0</Network>\r\n"
                       "<Exception.Domains>\r\n"
                       "<Domain>evil.bank.example</Domain>\r\n"
                       "</Exception.Domains>\r\n"
                       "<Domain>after.example</Domain>\r\n"));
  EXPECT_EQ(EntriesOf(c.SafeListLocations),
            (std::vector<std::u16string>{u"before.example|", u"bank.example|bank.example",
                                         u"www.bank.example|bank.example", u"|bank.example",
                                         u"shop.example|shop.example", u"|shop.example",
                                         u"after.example|shop.example"}));
  EXPECT_EQ(EntriesOf(c.SafeListExceptionLocations),
            std::vector<std::u16string>{u"evil.bank.example|"});
  // Networks reach only trusted domains that exist; the lookup adds none.
  ASSERT_EQ(c.TrustedDomains.size(), 1u);
  ASSERT_EQ(c.TrustedDomains[u"bank.example"].IPRanges.size(), 1u);
  EXPECT_EQ(c.TrustedDomains[u"bank.example"].IPRanges[0].Start, 0x0A000000u);
  EXPECT_EQ(c.TrustedDomains[u"bank.example"].IPRanges[0].End, 0x0A0000FFu);
}

TEST(RuleReadersTest, IdentifiersTakeTheGroupOfTheirTdLines) {
  ConfigurationPtr configuration = NewConfiguration();
  Configuration& c = *configuration;
  SetRuleCounts({});
  ASSERT_TRUE(ReadList(c, RuleFileKind::kIdentifiers,
                       "<TD>ignored.example</TD>\r\n"
                       "<URL>http://a.example/?x=1&amp;y=2&amp;</URL>\r\n"
                       "<TD>bank</TD>\r\n"
                       "<URL>http://b.example/&#0038;&#038;</URL>\r\n"
                       "<Hostname>h.example</Hostname>\r\n"
                       "<TD>bank</TD>\r\n"
                       "<TD>shop</TD>\r\n"
                       "<URL>http://c.example/</URL>\r\n"
                       "<Hostname>*.d.example</Hostname>\r\n"));
  const RuleCounts counts = GetRuleCounts();
  EXPECT_EQ(counts.urlRules, 3u);
  EXPECT_EQ(counts.hostnameRules, 2u);
  ASSERT_EQ(c.IdentifierEntries.size(), 5u);
  EXPECT_EQ(c.IdentifierEntries[0].Name, u"http://a.example/?x=1&y=2&");
  EXPECT_EQ(c.IdentifierEntries[1].Name, u"http://b.example/&&#038;");
  EXPECT_EQ(EntriesOf(c.IdentifierLocations),
            (std::vector<std::u16string>{u"http://a.example/?x=1&y=2&|bank", u"h.example|bank",
                                         u"h.example|shop"}));
  EXPECT_EQ(c.IdentifierDomains.at(u"h.example"), u"shop");
  EXPECT_EQ(c.IdentifierDomains.count(u"http://c.example/"), 0u);
}

TEST(RuleReadersTest, TrustedDomainBlocksBecomeRecords) {
  ConfigurationPtr configuration = NewConfiguration();
  Configuration& c = *configuration;
  ASSERT_TRUE(
      ReadTrustedDomains("<Trusted.Domain>\r\n"
                         "<Domain>bank.example</Domain>\r\n"
                         "<CN>Bank &amp; Co</CN>\r\n"
                         "<NT>no</NT>\r\n"
                         "<TT>Bank^^Money</TT>\r\n"
                         "<UT></UT>\r\n"
                         "<DT>a.example^b.example</DT>\r\n"
                         "<DT>c.example</DT>\r\n"
                         "</Trusted.Domain>\r\n"
                         "<Trusted.Domain>\r\n"
                         "<Domain>shop.example</Domain>\r\n"
                         "<NT>No</NT>\r\n"
                         "</Trusted.Domain>\r\n"
                         "<Trusted.Domain>\r\n"
                         "<CN>Block without its domain line</CN>\r\n"
                         "</Trusted.Domain>\r\n",
                         c, ReadPacing{}));
  ASSERT_EQ(c.TrustedDomains.size(), 3u);
  const TrustedDomainInfo& bank = c.TrustedDomains.at(u"bank.example");
  EXPECT_TRUE(bank.NT);  // only exactly "No" clears it
  EXPECT_EQ(bank.CN, u"Bank & Co");
  EXPECT_EQ(bank.TT, (std::vector<std::u16string>{u"Bank", u"Money"}));
  EXPECT_TRUE(bank.UT.empty());
  EXPECT_EQ(bank.DT, (std::vector<std::u16string>{u"a.example", u"b.example", u"c.example"}));
  EXPECT_FALSE(c.TrustedDomains.at(u"shop.example").NT);
  // The block without a domain line is stored under no name, not over shop.example.
  EXPECT_EQ(c.TrustedDomains.at(u"shop.example").CN, u"");
  EXPECT_EQ(c.TrustedDomains.at(u"").CN, u"Block without its domain line");
  // Each DT line indexes every DT item of its block so far again.
  EXPECT_EQ(
      EntriesOf(c.TrustedDomainLocations),
      (std::vector<std::u16string>{u"bank.example|", u"a.example|", u"b.example|", u"a.example|",
                                   u"b.example|", u"c.example|", u"shop.example|"}));
}

TEST(RuleReadersTest, SettingFilesFillTheirRecords) {
  ConfigurationPtr configuration = NewConfiguration();
  Configuration& c = *configuration;
  ASSERT_TRUE(ReadList(c, RuleFileKind::kResources,
                       "<Server>ratings.example</Server>\r\n"
                       "<DownloadFrequency>24h</DownloadFrequency>\r\n"
                       "<Upgrade>\r\n"
                       "<Version>3.1</Version>\r\n"
                       "<Server>inside.example</Server>\r\n"
                       "</Upgrade>\r\n"
                       "<QTAEBrands>A,,B</QTAEBrands>\r\n"));
  EXPECT_EQ(c.Resources.Server, u"inside.example");
  EXPECT_EQ(c.Resources.DownloadFrequency, 24);
  EXPECT_EQ(c.Resources.Upgrade, u"<Upgrade>\r<Version>3.1</Version>\r</Upgrade>\r");
  EXPECT_EQ(c.Resources.QTAEBrands, (std::vector<std::u16string>{u"A", u"B"}));

  ASSERT_TRUE(ReadList(c, RuleFileKind::kRedirectors,
                       "<ProxyPattern>\r\n"
                       "<StartsWith>http://r.example/go</StartsWith>\r\n"
                       "<SkipNumericOptions>false</SkipNumericOptions>\r\n"
                       "</ProxyPattern>\r\n"));
  ASSERT_EQ(c.ProxyPatterns.size(), 1u);
  EXPECT_EQ(c.ProxyPatterns[0].StartsWith, u"http://r.example/go");
  EXPECT_TRUE(c.ProxyPatterns[0].SkipNumericOptions);
  EXPECT_FALSE(c.ProxyPatterns[0].CompleteScheme);

  ASSERT_TRUE(ReadList(c, RuleFileKind::kUrlAnalysis,
                       "<k>Login</k>\r\n<p>0.5</p>\r\n<p>0.125</p>\r\n<w>secure</w>\r\n"));
  EXPECT_EQ(c.UrlAnalysisWeights, (std::map<std::u16string, float>{{u"Login", 0.125f}}));
  EXPECT_EQ(c.UrlAnalysis.PendingWeights.size(), 2u);
  EXPECT_EQ(c.UrlAnalysis.Words, std::vector<std::u16string>{u"secure"});
  EXPECT_EQ(c.UrlAnalysisWords, std::vector<std::u16string>{u"secure"});
}

TEST(RuleReadersTest, ReaderStateEndsWithItsFile) {
  ConfigurationPtr configuration = NewConfiguration();
  Configuration& c = *configuration;
  ASSERT_TRUE(ReadList(c, RuleFileKind::kResources, "<Upgrade>\r\n<Version>1</Version>\r\n"));
  ASSERT_TRUE(ReadList(c, RuleFileKind::kResources, "<Note>not part of the upgrade</Note>\r\n"));
  EXPECT_EQ(c.Resources.Upgrade, u"<Upgrade>\r<Version>1</Version>\r");

  ASSERT_TRUE(ReadList(c, RuleFileKind::kUrlAnalysis, "<k>first</k>\r\n"));
  ASSERT_TRUE(ReadList(c, RuleFileKind::kUrlAnalysis, "<p>1.0</p>\r\n"));
  EXPECT_EQ(c.UrlAnalysisWeights.count(u"first"), 0u);
  EXPECT_EQ(c.UrlAnalysisWeights.count(u""), 1u);

  ASSERT_TRUE(
      ReadList(c, RuleFileKind::kRedirectors, "<ProxyPattern>\r\n<StartsWith>x</StartsWith>\r\n"));
  ASSERT_TRUE(ReadList(c, RuleFileKind::kRedirectors, "</ProxyPattern>\r\n"));
  ASSERT_EQ(c.ProxyPatterns.size(), 1u);
  EXPECT_EQ(c.ProxyPatterns[0].StartsWith, u"");
}

TEST(RuleReadersTest, IndicatorsKeepOnlyFinishedBlocks) {
  IndicatorsData indicators;
  ASSERT_TRUE(
      ReadIndicators("<Indicator>\r\n"
                     "<OnWeight>1.5</OnWeight>\r\n"
                     "<OffWeight></OffWeight>\r\n"
                     "<TDPriority>300</TDPriority>\r\n"
                     "<Expression>\r\n"
                     "<FieldID>2</FieldID>\r\n"
                     "<Value>Sign In,,PASS</Value>\r\n"
                     "</Expression>\r\n"
                     "<Expression>\r\n"
                     "<FieldID>9</FieldID>\r\n"
                     "<Expression>\r\n"
                     "<MethodID>4</MethodID>\r\n"
                     "</Expression>\r\n"
                     "</Indicator>\r\n"
                     "<Indicator>\r\n"
                     "<OperatorID>1</OperatorID>\r\n",
                     indicators));
  ASSERT_EQ(indicators.Indicators.size(), 1u);
  const Indicator& indicator = indicators.Indicators[0];
  EXPECT_EQ(indicator.OnWeight.Value, 1.5f);
  EXPECT_EQ(indicator.OffWeight.Value, 2.0f);
  EXPECT_EQ(indicator.Rule.TDPriority, 300);
  EXPECT_EQ(indicator.Rule.Category.Code, 8);
  ASSERT_EQ(indicator.Rule.Expressions.size(), 2u);
  EXPECT_EQ(indicator.Rule.Expressions[0].Value.Value, u"sign in,,pass");
  EXPECT_EQ(indicator.Rule.Expressions[0].Value.Values,
            (std::vector<std::u16string>{u"sign in", u"pass"}));
  EXPECT_EQ(indicator.Rule.Expressions[1].FieldID.Code, 0);  // the unfinished one was dropped
  EXPECT_EQ(indicator.Rule.Expressions[1].MethodID.Code, 4);
}

TEST(RuleReadersTest, DispatchersChooseTheReaderByTheFileName) {
  EXPECT_EQ(KindOfRuleFile("/defs/safelist-copy/TrustedDomains.xml"),
            RuleFileKind::kTrustedDomains);
  EXPECT_EQ(KindOfRuleFile("C:\\defs\\SAFELIST.XML"), RuleFileKind::kSafeList);
  EXPECT_EQ(KindOfRuleFile("/defs/MySafeList.xml"), RuleFileKind::kUnknown);
  EXPECT_EQ(KindOfBundleName("D:\\rules\\URLAnalysis.xml"), RuleFileKind::kUrlAnalysis);
  EXPECT_EQ(KindOfBundleName("D:\\rules\\Extra.xml"), RuleFileKind::kUnknown);

  ConfigurationPtr configuration = NewConfiguration();
  IndicatorsData indicators;
  EXPECT_TRUE(ReadRuleBundle({}, *configuration, indicators, ReadPacing{}));
  EXPECT_FALSE(ReadRuleBundle({{"D:\\rules\\Extra.xml", "<x>1</x>\r\n"}}, *configuration,
                              indicators, ReadPacing{}));
  EXPECT_TRUE(ReadRuleBundle(
      {{"D:\\rules\\Extra.xml", ""}, {"D:\\rules\\PopularSites.xml", "<Domain>a.example</Domain>"}},
      *configuration, indicators, ReadPacing{}));
  EXPECT_EQ(configuration->PopularSiteLocations.DomainLocations.size(), 1u);
}

class FolderDispatchTest : public vntest::MachineRootTest {};

TEST_F(FolderDispatchTest, AFolderNamedLikeARuleFileChangesNoReader) {
  const std::filesystem::path folder = machineRoot() / "safelist-defs";
  std::filesystem::copy(testing::SampleDefinitions(), folder);
  ConfigurationPtr configuration = NewConfiguration();
  IndicatorsData indicators;
  ASSERT_TRUE(
      ReadRuleFiles(testing::RuleFilePaths(folder), *configuration, indicators, ReadPacing{}));
  EXPECT_EQ(configuration->TrustedDomains.size(), 3u);
  EXPECT_EQ(configuration->ProxyPatterns.size(), 2u);
  EXPECT_EQ(configuration->SearchServiceLocations.Entries.size(), 3u);

  std::filesystem::remove(folder / "Redirectors.xml");
  EXPECT_FALSE(
      ReadRuleFiles(testing::RuleFilePaths(folder), *configuration, indicators, ReadPacing{}));
}

}  // namespace
}  // namespace rules

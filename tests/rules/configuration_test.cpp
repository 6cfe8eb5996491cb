/*
 * Checks how a Configuration is created, emptied and prepared for tag searching. The tests get
 * their objects from CreateConfiguration and fill the public lists and maps directly, so they need
 * no rule files. InitFastTagsSearching turns the TrustedDomains map into flat tag lists, and the
 * indexes expected there follow from the key order of that map. The last test drives a
 * FastTagSearch by itself, up to the limit of its domain numbering.
 */
#include "rules/configuration.h"

#include <gtest/gtest.h>

#include <memory>

namespace rules {
namespace {

// The object is given up through its own Release, not through delete, so unique_ptr needs this
// deleter. unique_ptr skips it when it holds null.
struct ReleaseConfiguration {
  void operator()(Configuration* configuration) const { configuration->Release(); }
};
using ConfigurationPtr = std::unique_ptr<Configuration, ReleaseConfiguration>;

ConfigurationPtr NewConfiguration() {
  Configuration* configuration = nullptr;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not compile
  // in a function that returns one.
  EXPECT_EQ(CreateConfiguration(&configuration), S_OK);
  return ConfigurationPtr(configuration);
}

TrustedDomainInfo WithTT(std::vector<std::u16string> tt) {
  TrustedDomainInfo info;
  info.TT = std::move(tt);
  return info;
}

TEST(ConfigurationTest, QueryInterfaceAnswersNothing) {
  ConfigurationPtr configuration = NewConfiguration();
  EXPECT_EQ(configuration->QueryInterface(&IID_TalBase, nullptr), VN_E_INVALIDARG);
  const _TALGUID other = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
  for (const _TALGUID* iid : {&IID_TalBase, &other}) {
    // Starts out non-null, so the nullptr check below proves that the refusal itself cleared it.
    void* out = configuration.get();
    EXPECT_EQ(configuration->QueryInterface(iid, &out), VN_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
  }
}

TEST(ConfigurationTest, StartsEmpty) {
  ConfigurationPtr configuration = NewConfiguration();
  for (const NetLocations* locations :
       {&configuration->SafeListLocations, &configuration->IdentifierLocations,
        &configuration->SearchServiceLocations, &configuration->PopularSiteLocations,
        &configuration->WebHostingLocations, &configuration->SafeListExceptionLocations,
        &configuration->TrustedDomainLocations}) {
    // Even an unused index holds the label pattern "*", so empty here means one label and no
    // entries.
    EXPECT_EQ(locations->LabelPatterns.Items(), std::vector<std::string>{"*"});
    EXPECT_TRUE(locations->Entries.empty());
  }
  EXPECT_TRUE(configuration->TrustedDomains.empty());
  EXPECT_TRUE(configuration->IdentifierDomains.empty());
  EXPECT_TRUE(configuration->UrlAnalysisWeights.empty());
  EXPECT_EQ(configuration->ExtraTexts, (std::array<std::u16string, 7>{}));
  EXPECT_FALSE(configuration->ExtraFlag);
  EXPECT_EQ(configuration->Resources.DownloadFrequency, 0);
}

TEST(ConfigurationTest, ClearEmptiesOnlyTheReaderLists) {
  ConfigurationPtr configuration = NewConfiguration();
  Configuration& c = *configuration;
  LocationEntry entry;
  entry.Name = u"example.com";
  c.IdentifierEntries.push_back(entry);
  c.IdentifierDomains[u"example.com"] = u"Bank";
  c.UrlAnalysisWeights[u"login"] = 1.0f;
  c.UrlAnalysisWords.push_back(u"verify");
  c.ProxyPatterns.push_back(ProxyPattern{u"http://r/", u"u", true, false});
  c.TrustedDomains[u"bank.example"] = WithTT({u"Bank"});
  c.Resources.Server = u"server";
  ASSERT_TRUE(c.PopularSiteLocations.AddLocation(entry));
  ASSERT_TRUE(c.PopularSiteLocations.Finalize(-1));
  c.UrlAnalysis.AddWeight(u"login", 1.0f);
  c.UrlAnalysis.Finalize(-1);
  // TTSearch is built from TrustedDomains, yet it must keep its tag and its domain name when Clear
  // empties that map.
  ASSERT_TRUE(c.InitFastTagsSearching());
  c.ExtraTexts[6] = u"extra";
  c.ExtraFlag = true;

  c.Clear();

  EXPECT_TRUE(c.IdentifierEntries.empty());
  EXPECT_TRUE(c.IdentifierDomains.empty());
  EXPECT_TRUE(c.UrlAnalysisWeights.empty());
  EXPECT_TRUE(c.UrlAnalysisWords.empty());
  EXPECT_TRUE(c.ProxyPatterns.empty());
  EXPECT_TRUE(c.TrustedDomains.empty());
  EXPECT_EQ(c.Resources.Server, u"server");
  EXPECT_EQ(c.PopularSiteLocations.DomainLocations.size(), 1u);
  EXPECT_EQ(c.PopularSiteLocations.Entries.size(), 1u);
  EXPECT_EQ(c.UrlAnalysis.Hashes.size(), 1u);
  EXPECT_EQ(c.TTSearch.Tags.size(), 1u);
  EXPECT_EQ(c.TTSearch.Domains.size(), 1u);
  EXPECT_EQ(c.ExtraTexts[6], u"extra");
  EXPECT_TRUE(c.ExtraFlag);
}

TEST(ConfigurationTest, TagSearchesPointAtTheirDomains) {
  ConfigurationPtr configuration = NewConfiguration();
  Configuration& c = *configuration;
  // The domains go in as b, a and the empty name, but are visited in key order. Tags come out
  // lower-cased and sorted by text, equal texts in domain order: "BANK" of a.example (index 0)
  // stands before "Bank" of b.example (index 1).
  c.TrustedDomains[u"b.example"] = WithTT({u"Bank", u"Zed"});
  c.TrustedDomains[u"a.example"] = WithTT({u"BANK"});
  c.TrustedDomains[u""] = WithTT({u"Anon"});
  c.TrustedDomains[u"a.example"].UT = {u"Unit"};

  ASSERT_TRUE(c.InitFastTagsSearching());
  ASSERT_TRUE(c.InitFastTagsSearching());  // a second run finds the same domains again

  // Domains in key order: "" (index 0xFFFF, not listed), a.example 0, b.example 1.
  ASSERT_EQ(c.TTSearch.Tags.size(), 4u);
  EXPECT_EQ(c.TTSearch.Tags[0].Text, u"anon");
  EXPECT_EQ(c.TTSearch.Tags[0].DomainIndex, FastTag::kNoDomain);
  EXPECT_EQ(c.TTSearch.Tags[1].Text, u"bank");
  EXPECT_EQ(c.TTSearch.Tags[1].DomainIndex, 0);
  EXPECT_EQ(c.TTSearch.Tags[2].Text, u"bank");
  EXPECT_EQ(c.TTSearch.Tags[2].DomainIndex, 1);
  EXPECT_EQ(c.TTSearch.Tags[3].Text, u"zed");
  EXPECT_EQ(c.TTSearch.Domains.Items(), (std::vector<std::u16string>{u"a.example", u"b.example"}));
  ASSERT_EQ(c.UTSearch.Tags.size(), 1u);
  EXPECT_EQ(c.UTSearch.Tags[0].Text, u"unit");
  EXPECT_TRUE(c.CTSearch.Tags.empty());

  EXPECT_FALSE(c.AddTagsFromTrustedDomains(c.CTSearch, 12));
}

TEST(FastTagSearchTest, RefusesADomainIndexOf0xFFFF) {
  FastTagSearch search;
  std::u16string name = u"d";
  // Uses up the indexes 0 to 0xFFFE with 65,535 different names. 0xFFFF marks a tag without a
  // domain, so it cannot be given to a real one.
  for (uint32_t i = 0; i < FastTag::kNoDomain; ++i) {
    ASSERT_TRUE(search.AddTag(name + char16_t(i), u"t"));
  }
  EXPECT_FALSE(search.AddTag(u"one more", u"t"));
  // Neither this name nor the empty one below needs a new index: this one is already listed and
  // the empty one is never listed. Both succeed although the numbering is full.
  EXPECT_TRUE(search.AddTag(name + char16_t(5), u"t"));
  EXPECT_TRUE(search.AddTag(u"", u"t"));
  EXPECT_EQ(search.Domains.size(), size_t{FastTag::kNoDomain});
}

}  // namespace
}  // namespace rules

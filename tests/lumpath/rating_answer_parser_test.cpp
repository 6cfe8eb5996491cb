// Reading rating answers into site records: site attributes, threat categories with their
// groups, counts and flags, reporter lists, the escaping of every "&", the match of sites
// to the records that were sent, and answers that do not fit the request.
#include "voradacomm/rating_answer_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework_fixture.h"
#include "lookup_request.h"
#include "voradacomm/ratings_cache.h"
#include "voradacomm/ratings_clock.h"
#include "voradacomm/ratings_statics.h"

namespace {

using vntest::TestLookupRequest;

int64_t TestClock() { return 1'700'000'000; }

class RatingAnswerParserTest : public vntest::CoreBoundTest {
 protected:
  void SetUp() override {
    vntest::CoreBoundTest::SetUp();
    lumpath::SetClock(&TestClock);
  }
  void TearDown() override {
    CRatingsCacheHolder().Set(nullptr);
    lumpath::SetClock(nullptr);
  }

  // Parses `answer` and reads it into the records of `request` at `sent`.
  static bool Read(const std::string& answer, TestLookupRequest* request,
                   const std::vector<size_t>& sent) {
    RatingAnswerParser parser(lumpath::ProcessCategoryCodes());
    return parser.Parse(answer) && parser.ReadSites(request, sent);
  }

  static std::vector<std::u16string> Texts(const lumpath::BstrSet& set) {
    std::vector<std::u16string> texts;
    for (const winplat::Bstr& text : set) texts.push_back(text.text());
    return texts;
  }
};

TEST_F(RatingAnswerParserTest, CategoriesCountInTheirGroupsAndSetTheirFlags) {
  CRefPtr<TestLookupRequest> request;
  TestLookupRequest::Create({u"http://a/"}, &request);
  ASSERT_TRUE(Read(
      "<r><site id=\"s1\" sr=\"b\">"
      "<phish cnt=\"3\"/><MLWR/><ctfgs cnt=\"x\"/><cert/><RCGS cnt=\"-2\"/><zzz cnt=\"4\"/>"
      "<joke cnt=\"5\"/><JOKE cnt=\"2\"/><netwk/><PRIV/>"
      "</site></r>",
      request.Get(), {0}));
  const SiteRecord& record = request->Record(0);
  const std::unordered_map<std::u16string, int32_t> expected = {
      {u"PHISH", 3}, {u"MLWR", 1}, {u"CTFGS", 0}, {u"CERT", 1}, {u"RCGS", -2},
      {u"ZZZ", 4},   {u"JOKE", 2}, {u"NETWK", 1}, {u"PRIV", 1}};
  EXPECT_EQ(record.categories.counts, expected);  // "JOKE" comes before "joke" in the tree
  EXPECT_EQ(record.identityCount, 4);             // PHISH 3 + MLWR 1
  EXPECT_EQ(record.computerCount, 0);             // MLWR counts for identity only
  EXPECT_EQ(record.shoppingCount, -2);            // CTFGS 0 + RCGS -2
  EXPECT_EQ(record.annoyCount, 7);                // both joke elements count
  EXPECT_EQ(record.flags, RatingAnswerParser::kFlagCert | RatingAnswerParser::kFlagCounterfeitGoods |
                              RatingAnswerParser::kFlagReplicaGoods |
                              RatingAnswerParser::kFlagNetwork | RatingAnswerParser::kFlagPriv);
  EXPECT_EQ(record.siteId, u"s1");
  EXPECT_EQ(record.properties, (std::map<std::u16string, std::u16string>{{u"sr", u"b"}, {u"br", u"u"}}));
  EXPECT_EQ(record.expiry, 0);
}

TEST_F(RatingAnswerParserTest, DetailsFillTheReporterListsOnce) {
  CRefPtr<TestLookupRequest> request;
  TestLookupRequest::Create({u"http://a/"}, &request);
  ASSERT_TRUE(Read("<r><site id=\"s\"><PHISH>"
                   "<d src=\"markmonitor\"/><d src=\"MarkMonitor\"/>"
                   "<d src=\"MarkMonitor\" reported_by=\"Brand A\" id=\"ir500\"/>"
                   "<d src=\"other\" reported_by=\"Brand B\" id=\"Official Site\"/>"
                   "<d id=\"Official Site\"/>"
                   "<d reported_by=\"Shop C\" id=\"authorized reseller\"/>"
                   "<e id=\"IR500\" src=\"MarkMonitor\"/>"
                   "</PHISH></site></r>",
                   request.Get(), {0}));
  const SiteRecord& record = request->Record(0);
  EXPECT_EQ(Texts(record.monitorReporters), (std::vector<std::u16string>{u"Brand A", u"MarkMonitor, Inc."}));
  EXPECT_EQ(Texts(record.officialSiteReporters), std::vector<std::u16string>{u"Brand B"});
  EXPECT_EQ(Texts(record.authorizedResellerReporters), std::vector<std::u16string>{u"Shop C"});
  EXPECT_EQ(record.flags, RatingAnswerParser::kFlagIr500);
}

TEST_F(RatingAnswerParserTest, EveryAmpersandReachesTheTreeAsWritten) {
  CRefPtr<TestLookupRequest> request;
  TestLookupRequest::Create({u"http://a/"}, &request);
  ASSERT_TRUE(Read("<r><site id=\"http://a/?x=1&y=2\" sr=\"&amp;\"/></r>", request.Get(), {0}));
  EXPECT_EQ(request->Record(0).siteId, u"http://a/?x=1&y=2");
  EXPECT_EQ(request->Record(0).properties[u"sr"], u"&amp;");
  std::u16string text = u"a&b&&";
  EXPECT_EQ(EscapeAmpersands(text), 3u);
  EXPECT_EQ(text, u"a&amp;b&amp;&amp;");
}

TEST_F(RatingAnswerParserTest, SitesFillTheRecordsThatWereSentAndCachedOnesGoToTheCache) {
  CRefPtr<CRatingsCache> cache;
  ASSERT_EQ(CRatingsCache::Create(&cache), S_OK);
  CRatingsCacheHolder().Set(cache.Get());
  CRefPtr<TestLookupRequest> request;
  TestLookupRequest::Create({u"http://a/", u"not sent", u"http://c/"}, &request);
  ASSERT_TRUE(Read("<r><site id=\"A\" cache=\"600\"/><site id=\"C\" cache=\"0\"/></r>",
                   request.Get(), {0, 2}));
  EXPECT_EQ(request->Record(0).siteId, u"A");
  EXPECT_EQ(request->Record(0).expiry, TestClock() + 600);
  EXPECT_EQ(request->Record(1).siteId, u"");
  EXPECT_EQ(request->Record(2).siteId, u"C");
  EXPECT_EQ(cache->Count(), 1u);
}

TEST_F(RatingAnswerParserTest, AnswersThatDoNotFitTheRequestTouchNoRecord) {
  CRefPtr<TestLookupRequest> request;
  TestLookupRequest::Create({u"http://a/", u"http://b/", u"http://c/"}, &request);
  std::string deep = "<r><site id=\"a\"/><site id=\"b\"/><site id=\"c\"/>";  // only too deep
  for (int i = 0; i < 1000; ++i) deep += "<x>";
  for (int i = 0; i < 1000; ++i) deep += "</x>";
  deep += "</r>";
  const struct {
    const char* name;
    std::string answer;
  } cases[] = {
      {"two sites for three", "<r><site id=\"a\"/><site id=\"b\"/></r>"},
      {"malformed", "<r><site id=\"a\"/><site id=\"b\"/><site id=\"c\"/>"},
      {"deep", deep},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Read(c.answer, request.Get(), {0, 1, 2})) << c.name;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(request->Record(i).siteId, u"") << c.name;
      EXPECT_TRUE(request->Record(i).properties.empty()) << c.name;
    }
  }
  // A missing record ends the reading early; the sites before it still count.
  request->DropRecord(1);
  EXPECT_TRUE(Read("<r><site id=\"a\"/><site id=\"b\"/><site id=\"c\"/></r>", request.Get(), {0, 1, 2}));
  EXPECT_EQ(request->Record(0).siteId, u"a");
  EXPECT_EQ(request->Record(2).siteId, u"");
}

}  // namespace

// VoradaConnection against the stand-in server: the server text, the request targets with
// and without the subscription part (retried until it is built), downloads into buffer
// objects, and concurrent first requests. The subscription part is built once per
// process, so each test that depends on its state starts from a process of its own, as
// CTest runs them.
#include "voradacomm/vorada_connection.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "framework/vnsubeng/subscription_switches.h"
#include "ratings_test_support.h"
#include "winplat/text.h"

namespace {

constexpr char16_t kDwixKey[] = u"DWIX";
constexpr char kUrlQuery[] = "url=http%3A%2F%2Fa%2F&";

class VoradaConnectionTest : public vntest::RatingsTest {
 protected:
  void SetUp() override {
    vntest::RatingsTest::SetUp();
    connection_.SetServer(ServerText().c_str());
    server_.SetContent("/details", "<answer/>");
  }

  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& request : server_.Requests()) targets.push_back(request.target);
    return targets;
  }

  // One GET lookup, one POST lookup with a referrer and one without.
  void LookUpThreeWays() {
    std::string answer;
    ASSERT_EQ(connection_.LookupGet("/details", kUrlQuery, false, &answer), S_OK);
    ASSERT_EQ(connection_.LookupPost("/details", "http://a/\r\nhttp://b/\r\n", false, "r", &answer),
              S_OK);
    ASSERT_EQ(connection_.LookupPost("/details", "http://a/\r\n", false, "", &answer), S_OK);
    EXPECT_EQ(answer, "<answer/><answer/><answer/>");
  }

  static std::string Guid() { return winplat::WideToUtf8(vnsubeng::kDefaultGuidText); }

  VoradaConnection connection_;
};

TEST(VoradaConnectionServerTest, ServerTextGivesHostAndPort) {
  struct Case {
    const char16_t* text;
    const char16_t* host;
    uint16_t port;
  } const cases[] = {
      {u"h:8080", u"h", 8080}, {u"h", u"h", 80},      {u"h:", u"h", 0},
      {u"h:-1", u"h", 65535},  {u"a:b:c", u"a", 0},   {u"h: 70000", u"h", 4464},
  };
  for (const Case& c : cases) {
    VoradaConnection connection;
    connection.SetServer(c.text);
    EXPECT_EQ(connection.host(), c.host) << winplat::WideToUtf8(c.text);
    EXPECT_EQ(connection.port(), c.port) << winplat::WideToUtf8(c.text);
  }
}

TEST_F(VoradaConnectionTest, TargetsGainTheSubscriptionPartOnceItCanBeBuilt) {
  LookUpThreeWays();  // no ZorrelEnabled yet: no subscription part
  PutDword(kDwixKey, u"ZorrelEnabled", 1);
  LookUpThreeWays();
  const std::string subscription = "zrl=1&guid=" + Guid();
  EXPECT_EQ(Targets(), (std::vector<std::string>{
                           "/details?url=http%3A%2F%2Fa%2F&&v=2",
                           "/details&ref=r&v=2",
                           "/details&v=2",
                           "/details?url=http%3A%2F%2Fa%2F&" + subscription + "&v=2",
                           "/details?" + subscription + "&ref=r&v=2",
                           "/details?" + subscription + "&v=2",
                       }));
  const auto requests = server_.Requests();
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].body, "http://a/\r\nhttp://b/\r\n");
  // Kept for the process: a later change is not seen.
  PutDword(kDwixKey, u"ZorrelEnabled", 7);
  std::string answer;
  ASSERT_EQ(connection_.LookupGet("/details", kUrlQuery, false, &answer), S_OK);
  EXPECT_EQ(Targets().back(), "/details?url=http%3A%2F%2Fa%2F&" + subscription + "&v=2");
}

TEST_F(VoradaConnectionTest, AnEngineThatCannotBeMadeLeavesThePartOutUntilItCan) {
  PutDword(kDwixKey, u"ZorrelEnabled", 1);
  vnsubeng::SetSwitch("Create", "0x8001FFFF");
  std::string answer;
  ASSERT_EQ(connection_.LookupGet("/details", kUrlQuery, false, &answer), S_OK);
  vnsubeng::ClearSwitches();
  vnsubeng::SetSwitch("Guid", "{00000000-0000-0000-0000-000000000000}");
  ASSERT_EQ(connection_.LookupGet("/details", kUrlQuery, false, &answer), S_OK);
  EXPECT_EQ(Targets(), (std::vector<std::string>{"/details?url=http%3A%2F%2Fa%2F&&v=2",
                                                 "/details?url=http%3A%2F%2Fa%2F&zrl=1&v=2"}));
}

TEST_F(VoradaConnectionTest, DownloadsAskForTheBareNameAndFillABufferObject) {
  PutDword(kDwixKey, u"ZorrelEnabled", 1);
  server_.SetContent("/qta0300_versions.xml.grd", std::string("[File-x]\0SHA1=1", 15));
  server_.SetContent("/empty.xml", "");
  vnLib::IBufferObject* buffer = nullptr;
  ASSERT_EQ(connection_.Download("qta0300_versions.xml.grd", &buffer), S_OK);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->GetByteBuffer()->GetBuffer()),
                        buffer->GetSize()),
            std::string("[File-x]\0SHA1=1", 15));
  buffer->Release();
  buffer = nullptr;
  EXPECT_EQ(connection_.Download("empty.xml", &buffer), S_OK);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(connection_.Download("missing.xml", &buffer), KORB_E_HTTP_STATUS);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(Targets(), (std::vector<std::string>{"/qta0300_versions.xml.grd&v=2",
                                                 "/empty.xml&v=2", "/missing.xml&v=2"}));
  for (const auto& request : server_.Requests()) EXPECT_EQ(request.Header("User-Agent"), "Vorada");
}

TEST_F(VoradaConnectionTest, ConcurrentFirstRequestsAllCarryTheOneSubscriptionPart) {
  PutDword(kDwixKey, u"ZorrelEnabled", 1);
  const std::u16string server = ServerText();
  std::vector<std::thread> threads;
  std::vector<HRESULT> results(8, E_FAIL);
  for (size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&, i] {
      VoradaConnection connection;
      connection.SetServer(server.c_str());
      std::string answer;
      results[i] = connection.LookupGet("/details", kUrlQuery, false, &answer);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const HRESULT result : results) EXPECT_EQ(result, S_OK);
  const std::string expected = std::string("/details?") + kUrlQuery + "zrl=1&guid=" + Guid() + "&v=2";
  EXPECT_EQ(Targets(), std::vector<std::string>(results.size(), expected));
}

}  // namespace

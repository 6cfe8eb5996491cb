// KORB_WinHttpClient against the stand-in ratings server: status and body handling, the
// answer bound, the time-out of a stalled server, transport failures as HRESULTs, and
// what goes on the wire.
#include "Include/KORB_WinHttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ratings_test_support.h"

namespace {

using ratingsserver::Fault;
using Method = KORB_WinHttpClient::Method;

constexpr HRESULT FromWin32(DWORD error) { return HRESULT_FROM_WIN32(error); }

class HttpClientTest : public vntest::RatingsTest {
 protected:
  // Sends one request to the stand-in server with a fresh client.
  HRESULT Send(Method method, const char16_t* path, const std::string& body,
               vnLib::CByteBuffer* out,
               KORB_WinHttpClient::Limits limits = KORB_WinHttpClient::DefaultLimits()) {
    KORB_WinHttpClient client(limits);
    const HRESULT initialised = client.Initialize(u"127.0.0.1", server_.port(), false);
    if (FAILED(initialised)) return initialised;
    return client.Send(method, path, reinterpret_cast<const uint8_t*>(body.data()),
                       static_cast<uint32_t>(body.size()), out);
  }

  static std::string Text(const vnLib::CByteBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetBuffer()), buffer.GetSize());
  }
};

// A body whose every byte depends on its place, so a reordering or a lost part shows.
std::string PatternedBody(size_t bytes) {
  std::string body(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return body;
}

TEST_F(HttpClientTest, OnlyStatus200GivesTheBody) {
  const std::string content = PatternedBody(200 * 1024);
  server_.SetContent("/file", content);
  struct Case {
    const char* name;
    std::optional<Fault> fault;
    HRESULT result;
    std::string body;
  } const cases[] = {
      {"plain", std::nullopt, S_OK, content},
      {"chunked", Fault::Chunked(7), S_OK, content},
      {"empty", Fault::EmptyBody(), S_OK, ""},
      {"not found", Fault::Status(404), KORB_E_HTTP_STATUS, ""},
      {"server error", Fault::Status(500), KORB_E_HTTP_STATUS, ""},
      {"redirect", Fault::Redirect("/elsewhere"), KORB_E_HTTP_STATUS, ""},
      {"broken off", Fault::AbruptClose(), FromWin32(ERROR_WINHTTP_CONNECTION_ERROR), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fault) server_.SetFault("/file", *c.fault);
    vnLib::CByteBuffer out;
    EXPECT_EQ(Send(Method::kGet, u"/file", "", &out), c.result);
    EXPECT_EQ(Text(out), c.body);
    EXPECT_EQ(out.GetBuffer() == nullptr, c.body.empty());
    server_.ClearFault("/file");
  }
  // Redirects are not followed.
  for (const auto& request : server_.Requests()) EXPECT_NE(request.target, "/elsewhere");
}

TEST_F(HttpClientTest, AnswersAreBoundedAndGrowToTheirExactSize) {
  const KORB_WinHttpClient::Limits limits{5000, 1024 * 1024};
  for (const size_t bytes : {size_t{1}, size_t{100000}, size_t{1024 * 1024}}) {
    SCOPED_TRACE(bytes);
    server_.SetFault("/big", Fault::Oversized(bytes));
    vnLib::CByteBuffer out;
    ASSERT_EQ(Send(Method::kGet, u"/big", "", &out, limits), S_OK);
    EXPECT_EQ(out.GetSize(), bytes);
    EXPECT_EQ(Text(out), std::string(bytes, 'x'));
  }
  server_.SetFault("/big", Fault::Oversized(1024 * 1024 + 1));
  vnLib::CByteBuffer out;
  EXPECT_EQ(Send(Method::kGet, u"/big", "", &out, limits), FromWin32(ERROR_FILE_TOO_LARGE));
  EXPECT_EQ(out.GetSize(), 0u);
  EXPECT_EQ(out.GetBuffer(), nullptr);
}

TEST_F(HttpClientTest, AStalledServerFailsWithinTheTimeout) {
  server_.SetFault("/slow", Fault::Stall());
  vnLib::CByteBuffer out;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Send(Method::kGet, u"/slow", "", &out, {300, 1024}), KORB_E_HTTP_STATUS);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_LT(waited, std::chrono::milliseconds(10000));
}

TEST_F(HttpClientTest, TransportFailuresAreWin32ErrorsAsHresults) {
  vnLib::CByteBuffer out;
  {
    SCOPED_TRACE("nothing listens");
    KORB_WinHttpClient client;
    // The port of a server that has just stopped is free and refuses connections.
    uint16_t closedPort = 0;
    { closedPort = ratingsserver::RatingsServer().port(); }
    ASSERT_EQ(client.Initialize(u"127.0.0.1", closedPort, false), S_OK);
    EXPECT_EQ(client.Send(Method::kGet, u"/x", nullptr, 0, &out),
              FromWin32(ERROR_WINHTTP_CANNOT_CONNECT));
  }
  {
    SCOPED_TRACE("no such name");
    KORB_WinHttpClient client;
    ASSERT_EQ(client.Initialize(u"no-such-host.invalid", 80, false), S_OK);
    EXPECT_EQ(client.Send(Method::kGet, u"/x", nullptr, 0, &out),
              FromWin32(ERROR_WINHTTP_NAME_NOT_RESOLVED));
  }
  {
    SCOPED_TRACE("TLS to a plain server, on the port given");
    KORB_WinHttpClient client;
    ASSERT_EQ(client.Initialize(u"127.0.0.1", server_.port(), true), S_OK);
    EXPECT_EQ(client.Send(Method::kGet, u"/x", nullptr, 0, &out),
              FromWin32(ERROR_WINHTTP_SECURE_FAILURE));
    EXPECT_EQ(server_.Requests().size(), 0u);
  }
  KORB_WinHttpClient client;
  EXPECT_EQ(client.Send(Method::kGet, u"/x", nullptr, 0, &out), E_UNEXPECTED);  // not initialised
  ASSERT_EQ(client.Initialize(u"127.0.0.1", server_.port(), false), S_OK);
  EXPECT_EQ(client.Send(Method::kGet, nullptr, nullptr, 0, &out), E_INVALIDARG);
}

TEST_F(HttpClientTest, RequestsCarryTheAgentAndNoHeadersOfTheirOwn) {
  server_.SetContent("/details", "answer");
  vnLib::CByteBuffer out;
  ASSERT_EQ(Send(Method::kGet, u"/details?url=a&v=2", "", &out), S_OK);
  ASSERT_EQ(Send(Method::kPost, u"/details&v=2", "http://a/\r\nhttp://b/\r\n", &out), S_OK);
  EXPECT_EQ(Text(out), "answer");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/details?url=a&v=2");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].target, "/details&v=2");
  EXPECT_EQ(requests[1].body, "http://a/\r\nhttp://b/\r\n");
  EXPECT_EQ(requests[1].Header("Content-Length"), "22");
  for (const auto& request : requests) {
    EXPECT_EQ(request.Header("User-Agent"), "Vorada");
    EXPECT_EQ(request.Header("Pragma"), "no-cache");
    for (const char* absent : {"Accept", "Content-Type", "Expect", "Proxy-Authorization"}) {
      EXPECT_FALSE(request.HasHeader(absent)) << absent;
    }
  }
}

TEST_F(HttpClientTest, AClientCanBeInitialisedAgainAfterCloseAll) {
  server_.SetContent("/a", "1");
  KORB_WinHttpClient client;
  vnLib::CByteBuffer out;
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(client.Initialize(u"127.0.0.1", server_.port(), false), S_OK);
    ASSERT_EQ(client.Send(Method::kGet, u"/a", nullptr, 0, &out), S_OK);
    EXPECT_EQ(client.CloseAll(), S_OK);
    EXPECT_EQ(client.Send(Method::kGet, u"/a", nullptr, 0, &out), E_UNEXPECTED);
  }
}

}  // namespace

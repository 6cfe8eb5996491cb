// The HTTP client's proxies from "connections\proxy": direct by default whatever the
// environment says, automatic detection before the configuration URL before the manual
// proxy, the manual proxy's port, bypass and Basic credentials, and settings errors that
// turn every proxy off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Include/KORB_WinHttpClient.h"
#include "ratings_test_support.h"
#include "recording_proxy.h"
#include "winplat/winhttp.h"

namespace {

using Method = KORB_WinHttpClient::Method;

constexpr char16_t kProxyKey[] = u"connections\\proxy";
constexpr char kUser[] = "proxy-user";
constexpr char kPassword[] = "s3cret-pw";
// {6A0F3C52-84D1-4E7B-9B26-D35E1A7C0F94}, the HTTP client's unit.
constexpr GUID kClientUnit = {
    0x6A0F3C52, 0x84D1, 0x4E7B, {0x9B, 0x26, 0xD3, 0x5E, 0x1A, 0x7C, 0x0F, 0x94}};

class HttpProxyTest : public vntest::RatingsTest {
 protected:
  void SetUp() override {
    vntest::RatingsTest::SetUp();
    server_.SetContent("/r", "rated");
  }
  void TearDown() override { winplat::SetProxyResolver(nullptr); }

  // One GET of "/r" from `host` (the server's port); the answer's text into *body.
  HRESULT Get(const char16_t* host = u"127.0.0.1", std::string* body = nullptr) {
    KORB_WinHttpClient client;
    const HRESULT initialised = client.Initialize(host, server_.port(), false);
    if (FAILED(initialised)) return initialised;
    vnLib::CByteBuffer out;
    const HRESULT sent = client.Send(Method::kGet, u"/r", nullptr, 0, &out);
    if (body != nullptr) body->assign(reinterpret_cast<const char*>(out.GetBuffer()), out.GetSize());
    return sent;
  }

  // The manual proxy: the recording proxy's host and port, and the credentials.
  void UseManualProxy(const char16_t* user, const char16_t* password) {
    PutDword(kProxyKey, u"use_manual_proxy", 1);
    PutString(kProxyKey, u"server", u"127.0.0.1");
    PutDword(kProxyKey, u"port", proxy_.port());
    if (user != nullptr) PutString(kProxyKey, u"username", user);
    if (password != nullptr) PutString(kProxyKey, u"password", password);
  }

  // Makes WinHttpGetProxyForUrl answer the recording proxy for the options' flags in
  // `answered`, and record every call.
  void ResolveTo(DWORD answered) {
    winplat::SetProxyResolver([this, answered](const std::u16string& url,
                                               const WINHTTP_AUTOPROXY_OPTIONS& options,
                                               std::u16string* proxy, std::u16string*, DWORD*) {
      resolved_.push_back({url, options.dwFlags,
                           options.lpszAutoConfigUrl ? options.lpszAutoConfigUrl : u""});
      if ((options.dwFlags & answered) == 0) return false;
      *proxy = winplat::Utf8ToWide(proxy_.address());
      return true;
    });
  }

  struct Resolved {
    std::u16string url;
    DWORD flags;
    std::u16string configUrl;
  };

  ratingsserver::RecordingProxy proxy_{kUser, kPassword};
  std::vector<Resolved> resolved_;
};

TEST_F(HttpProxyTest, WithoutSettingsRequestsGoDirectEvenWithAnEnvironmentProxy) {
  const std::string proxyUrl = "http://" + proxy_.address();
  setenv("http_proxy", proxyUrl.c_str(), 1);
  setenv("HTTP_PROXY", proxyUrl.c_str(), 1);
  setenv("all_proxy", proxyUrl.c_str(), 1);
  std::string body;
  const HRESULT sent = Get(u"127.0.0.1", &body);
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
  unsetenv("all_proxy");
  EXPECT_EQ(sent, S_OK);
  EXPECT_EQ(body, "rated");
  EXPECT_EQ(server_.Requests().size(), 1u);
  EXPECT_TRUE(proxy_.Requests().empty());
}

TEST_F(HttpProxyTest, TheManualProxyCarriesBasicCredentialsButNeverTracesThePassword) {
  UseManualProxy(u"proxy-user", u"s3cret-pw");
  vntest::ScopedTraceSink traces;
  std::string body;
  ASSERT_EQ(Get(u"127.0.0.1", &body), S_OK);
  EXPECT_EQ(body, "rated");
  const auto asked = proxy_.Requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].target, "http://" + server_.address() + "/r");
  EXPECT_EQ(asked[0].Header("Proxy-Authorization"), "Basic cHJveHktdXNlcjpzM2NyZXQtcHc=");
  EXPECT_EQ(server_.Requests().size(), 1u);  // forwarded
  const std::vector<uint8_t> secret = vntest::TraceTextBytes(u"s3cret-pw");
  const auto records = traces.Records(kClientUnit);
  ASSERT_FALSE(records.empty());
  for (const auto& record : records) {
    for (const auto& argument : record.arguments) EXPECT_NE(argument, secret);
  }
}

TEST_F(HttpProxyTest, CredentialsGoOnlyWithBothUserAndPassword) {
  for (const char16_t* password : {static_cast<const char16_t*>(nullptr), u""}) {
    UseManualProxy(u"proxy-user", password);
    EXPECT_EQ(Get(), KORB_E_HTTP_STATUS);  // the proxy answers 407
    const auto asked = proxy_.Requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].HasHeader("Proxy-Authorization"));
    EXPECT_TRUE(server_.Requests().empty());
    proxy_.ClearRequests();
  }
}

TEST_F(HttpProxyTest, AManualProxyWithoutPortIsServerColon80AndLocalNamesBypassIt) {
  PutDword(kProxyKey, u"use_manual_proxy", 1);
  PutString(kProxyKey, u"server", u"127.0.0.1");
  vntest::ScopedTraceSink traces;
  // Nothing listens on port 80 here, so the proxied request cannot connect.
  EXPECT_EQ(Get(u"127.0.0.1"), HRESULT_FROM_WIN32(ERROR_WINHTTP_CANNOT_CONNECT));
  EXPECT_TRUE(server_.Requests().empty());
  bool traced = false;
  for (const auto& record : traces.Records(kClientUnit)) {
    for (const auto& argument : record.arguments) {
      traced = traced || argument == vntest::TraceTextBytes(u"127.0.0.1:80");
    }
  }
  EXPECT_TRUE(traced);
  // A name without a dot is local: it goes direct.
  EXPECT_EQ(Get(u"localhost"), S_OK);
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(HttpProxyTest, AutomaticDetectionComesFirstThenTheConfigurationUrlThenTheManualProxy) {
  UseManualProxy(u"proxy-user", u"s3cret-pw");
  PutDword(kProxyKey, u"auto_detect_enabled", 1);
  PutDword(kProxyKey, u"auto_config_enabled", 1);
  PutString(kProxyKey, u"auto_config_url", u"http://wpad.example/proxy.pac");
  struct Case {
    const char* name;
    DWORD answered;
    std::vector<DWORD> asked;
    size_t credentialed;  // requests the proxy saw with credentials
  } const cases[] = {
      {"detected", WINHTTP_AUTOPROXY_AUTO_DETECT, {WINHTTP_AUTOPROXY_AUTO_DETECT}, 0},
      {"configured",
       WINHTTP_AUTOPROXY_CONFIG_URL,
       {WINHTTP_AUTOPROXY_AUTO_DETECT, WINHTTP_AUTOPROXY_CONFIG_URL},
       0},
      {"manual", 0, {WINHTTP_AUTOPROXY_AUTO_DETECT, WINHTTP_AUTOPROXY_CONFIG_URL}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resolved_.clear();
    proxy_.ClearRequests();
    ResolveTo(c.answered);
    const HRESULT sent = Get();
    std::vector<DWORD> asked;
    for (const Resolved& call : resolved_) {
      asked.push_back(call.flags);
      EXPECT_EQ(call.url, u"http://127.0.0.1");
      EXPECT_EQ(call.configUrl, call.flags == WINHTTP_AUTOPROXY_CONFIG_URL
                                    ? u"http://wpad.example/proxy.pac"
                                    : u"");
    }
    EXPECT_EQ(asked, c.asked);
    const auto seen = proxy_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].HasHeader("Proxy-Authorization") ? 1u : 0u, c.credentialed);
    // A found proxy carries no credentials, so the recording proxy refuses it.
    EXPECT_EQ(sent, c.credentialed != 0 ? S_OK : KORB_E_HTTP_STATUS);
  }
}

TEST_F(HttpProxyTest, AServerValueThatCannotBeReadTurnsEveryProxyOff) {
  PutDword(kProxyKey, u"auto_detect_enabled", 1);
  ResolveTo(WINHTTP_AUTOPROXY_AUTO_DETECT);
  PutDword(kProxyKey, u"use_manual_proxy", 1);
  {
    SCOPED_TRACE("server absent: detection stays in force");
    EXPECT_EQ(Get(), KORB_E_HTTP_STATUS);
    EXPECT_EQ(proxy_.Requests().size(), 1u);
    EXPECT_TRUE(server_.Requests().empty());
  }
  PutString(kProxyKey, u"server", u"127.0.0.1");
  vntest::SwitchSettingsFailure("GetStringObject", "connections\\proxy", "server",
                                static_cast<uint32_t>(VN_E_FAIL));
  {
    SCOPED_TRACE("server unreadable: direct");
    proxy_.ClearRequests();
    EXPECT_EQ(Get(), S_OK);
    EXPECT_TRUE(proxy_.Requests().empty());
    EXPECT_EQ(server_.Requests().size(), 1u);
  }
}

}  // namespace

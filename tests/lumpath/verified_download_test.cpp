// Downloading a configuration file with its guard file and signature: the order of the
// requests, the proof against the trusted chain, every way it fails, the bounds, and that
// nothing is left in the temporary folder.
#include "voradacomm/verified_download.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_lookup_service.h"
#include "framework_fixture.h"
#include "kit_signing.h"
#include "winplat/files.h"
#include "winplat/text.h"

namespace {

using lumpath_test::FakeLookupService;
using Requests = std::vector<std::u16string>;

class VerifiedDownloadTest : public vntest::CoreBoundTest {
 protected:
  void SetUp() override {
    vntest::CoreBoundTest::SetUp();
    server_ = FakeLookupService::Create();
  }
  void TearDown() override { server_->Release(); }

  HRESULT Download(const std::u16string& name, std::string* content) {
    return lumpath::DownloadAndVerify(server_, name, kit_.trust, content);
  }
  static std::u16string TempPath() {
    std::array<char16_t, 520> temp{};
    GetTempPathW(520, temp.data());
    return temp.data();
  }
  // What the temporary folder holds.
  static std::vector<std::string> TempEntries() {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(winplat::WideToUtf8(TempPath()))) {
      entries.push_back(entry.path().filename().string());
    }
    return entries;
  }

  static const lumpath_test::KitSigning kit_;
  FakeLookupService* server_ = nullptr;
};

const lumpath_test::KitSigning VerifiedDownloadTest::kit_;

TEST_F(VerifiedDownloadTest, TheFileComesAfterItsGuardAndSignatureAndIsHandedBackWhole) {
  const std::string data("config\0after the zero", 21);
  kit_.Serve(*server_, "qta_config.xml", data);
  std::string content;
  ASSERT_EQ(Download(u"qta_config.xml", &content), S_OK);
  EXPECT_EQ(content, data) << "the bytes proved are the bytes handed back";
  EXPECT_EQ(server_->Requests(),
            (Requests{u"qta_config.xml.grd", u"qta_config.xml.sig", u"qta_config.xml"}));
  EXPECT_TRUE(TempEntries().empty());
}

TEST_F(VerifiedDownloadTest, TheFilesWaitInAFolderOnlyThisUserCanEnter) {
  kit_.Serve(*server_, "a.js", "script");
  std::vector<std::string> seen;
  server_->SetObserver([&seen](const std::u16string& name) {
    if (name != u"a.js") return;
    for (const std::string& entry : TempEntries()) {
      const std::filesystem::path folder =
          std::filesystem::path(winplat::WideToUtf8(TempPath())) / entry;
      seen.push_back(entry.substr(0, 7));
      EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
      EXPECT_TRUE(std::filesystem::exists(folder / "a.js.grd"));
      EXPECT_TRUE(std::filesystem::exists(folder / "a.js.sig"));
    }
  });
  std::string content;
  ASSERT_EQ(Download(u"a.js", &content), S_OK);
  EXPECT_EQ(seen, std::vector<std::string>{"vorada-"});
  EXPECT_TRUE(TempEntries().empty());
}

TEST_F(VerifiedDownloadTest, EveryFailureEndsTheDownloadsAndLeavesNothingBehind) {
  const std::u16string name = u"a.js";
  const testpki::Chain lookAlike = testpki::makeChain(kit_.names, testpki::freshKeys());
  struct Case {
    const char* what;
    void (*serve)(FakeLookupService& server, const testpki::Chain& lookAlike);
    HRESULT result;
    Requests requests;
  };
  const std::vector<Case> cases = {
      {"no guard file", [](FakeLookupService&, const testpki::Chain&) {},
       lumpath_test::kNotFound, {u"a.js.grd"}},
      {"an empty signature",
       [](FakeLookupService& s, const testpki::Chain&) {
         kit_.Serve(s, "a.js", "script");
         s.Serve(u"a.js.sig", "");
       },
       E_FAIL, {u"a.js.grd", u"a.js.sig"}},
      {"a guard file beyond its bound",
       [](FakeLookupService& s, const testpki::Chain&) {
         kit_.Serve(s, "a.js", "script");
         s.Serve(u"a.js.grd", std::string(lumpath::kMaxTrustFileBytes + 1, 'x'));
       },
       lumpath::kDownloadTooLarge, {u"a.js.grd"}},
      {"the file changed after signing",
       [](FakeLookupService& s, const testpki::Chain&) {
         kit_.Serve(s, "a.js", "script");
         s.Serve(u"a.js", "scripT");
       },
       E_FAIL, {u"a.js.grd", u"a.js.sig", u"a.js"}},
      {"signed by a look-alike chain",
       [](FakeLookupService& s, const testpki::Chain& other) {
         kit_.Serve(s, "a.js", "script", &other);
       },
       E_FAIL, {u"a.js.grd", u"a.js.sig", u"a.js"}},
      {"a signature that is no PKCS #7",
       [](FakeLookupService& s, const testpki::Chain&) {
         kit_.Serve(s, "a.js", "script");
         s.Serve(u"a.js.sig", "not a signature");
       },
       E_FAIL, {u"a.js.grd", u"a.js.sig", u"a.js"}},
  };
  for (const Case& c : cases) {
    server_->Release();
    server_ = FakeLookupService::Create();
    c.serve(*server_, lookAlike);
    std::string content = "untouched";
    EXPECT_EQ(Download(name, &content), c.result) << c.what;
    EXPECT_EQ(content, "untouched") << c.what;
    EXPECT_EQ(server_->Requests(), c.requests) << c.what;
    EXPECT_TRUE(TempEntries().empty()) << c.what;
  }
}

TEST_F(VerifiedDownloadTest, UnsafeNamesAreRefusedAndRequestPathsAreEscaped) {
  std::string content;
  for (const std::u16string& name : {std::u16string(u"../evil"), std::u16string(u"a\\b"),
                                     std::u16string(u""), std::u16string(u"..")}) {
    EXPECT_EQ(Download(name, &content), E_INVALIDARG);
  }
  EXPECT_TRUE(server_->Requests().empty());
  EXPECT_EQ(lumpath::RequestPath(u"qta0300_versions.xml.grd"), u"qta0300_versions.xml.grd");
  EXPECT_EQ(lumpath::RequestPath(u"a b&v=3?#%.js~"), u"a%20b%26v%3D3%3F%23%25.js~");
  EXPECT_EQ(lumpath::RequestPath(u"\u00E9"), u"%C3%A9");
}

}  // namespace

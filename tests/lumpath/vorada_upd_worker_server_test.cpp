// The ratings-configuration worker end to end against the stand-in ratings server on the
// loopback address: a content folder served with guard files and signatures made on
// request, the requests each run makes, its states, and what reaches the settings store.
#include "voradacomm/vorada_upd_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "kit_signing.h"
#include "ratings_test_support.h"
#include "signed_folder.h"
#include "voradacomm/config_settings.h"
#include "voradacomm/verified_download.h"
#include "winplat/machine.h"
#include "worker_run.h"

namespace {

using lumpath::kRatingsConfigKey;
using lumpath::kRatingsFeatureKey;
using lumpath::kSearchAnnotationKey;
using lumpath::kSearchCommonKey;
using lumpath::Subkey;
using ratingsserver::SignedFolder;
using vnhost::JobState;
using Targets = std::vector<std::string>;

using lumpath_test::kDone;
using lumpath_test::kFailed;
using lumpath_test::VersionsText;
const Targets kVersionsTargets = {"/qta0300_versions.xml.grd&v=2",
                                  "/qta0300_versions.xml.sig&v=2", "/qta0300_versions.xml&v=2"};

// A worker that proves files against the kit's chain.
class KitTrustWorker : public CVoradaUpdWorker {
 public:
  const gfs::TrustSettings* trust = nullptr;

 protected:
  const gfs::TrustSettings& TrustSettings() override { return *trust; }
};

class WorkerServerTest : public vntest::RatingsTest {
 protected:
  void SetUp() override {
    vntest::RatingsTest::SetUp();
    PutDword(kRatingsFeatureKey, u"Enabled", 1);
    PutString(kRatingsConfigKey, u"ServerIP", ServerText().c_str());
    PutString(kRatingsConfigKey, u"ConfigFileName", u"qta_config.xml");
    PutString(kRatingsConfigKey, u"ConfigVersion", u"1");
  }

  // Serves these files (name, bytes) from a content folder.
  void Serve(const std::map<std::string, std::string>& files) {
    const std::filesystem::path folder = machineRoot() / "content";
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : files) std::ofstream(folder / name, std::ios::binary) << bytes;
    folder_.emplace(server_, folder, kit_.names, kit_.chain);
  }
  JobState Run() {
    server_.ClearRequests();
    return lumpath_test::RunWorkerOnce<KitTrustWorker>(
        [](KitTrustWorker& worker) { worker.trust = &kit_.trust; },
        [](KitTrustWorker&, const std::vector<JobState>&) {});
  }
  Targets RequestTargets() const {
    Targets targets;
    for (const ratingsserver::LoggedRequest& request : server_.Requests()) {
      targets.push_back(request.target);
    }
    return targets;
  }
  std::optional<std::u16string> Get(const std::u16string& key, const char16_t* name) {
    CSettingsHelper settings;
    std::u16string value;
    if (settings.Initialize() < 0 || settings.GetString(key.c_str(), name, &value) < 0) {
      return std::nullopt;
    }
    return value;
  }
  static bool TempFolderIsEmpty() {
    return std::filesystem::is_empty(winplat::MachineFolder(winplat::kTempFolder));
  }

  static const lumpath_test::KitSigning kit_;
  std::optional<SignedFolder> folder_;
};

const lumpath_test::KitSigning WorkerServerTest::kit_;

TEST_F(WorkerServerTest, AFeatureSwitchedOffSendsNoRequest) {
  Serve({{"qta0300_versions.xml", VersionsText({{"common", "a.js", "1"}})}});
  PutDword(kRatingsFeatureKey, u"Enabled", 0);
  EXPECT_EQ(Run(), kFailed);
  EXPECT_TRUE(RequestTargets().empty());
}

TEST_F(WorkerServerTest, WhenEveryFileIsCurrentOnlyTheVersionsFileIsRequested) {
  PutString(Subkey(kSearchCommonKey, u"a.js").c_str(), u"Version", u"1");
  Serve({{"qta0300_versions.xml", VersionsText({{"config", "qta_config.xml", "1"},
                                            {"common", "a.js", "1"}})}});
  EXPECT_EQ(Run(), kDone);
  EXPECT_EQ(RequestTargets(), kVersionsTargets);
  EXPECT_TRUE(TempFolderIsEmpty());
}

TEST_F(WorkerServerTest, ChangedFilesAreRequestedLowerCasedInNameOrder) {
  Serve({{"qta0300_versions.xml", VersionsText({{"example.com", "B.js", "2"},
                                            {"common", "a.js", "1"}})},
         {"a.js", "common text"},
         {"b.js", "script text"}});
  EXPECT_EQ(Run(), kDone);
  Targets expected = kVersionsTargets;
  for (const char* name : {"a.js", "b.js"}) {
    for (const char* suffix : {".grd", ".sig", ""}) {
      expected.push_back("/" + std::string(name) + suffix + "&v=2");
    }
  }
  EXPECT_EQ(RequestTargets(), expected);
  EXPECT_EQ(Get(Subkey(kSearchCommonKey, u"a.js"), u"Content"), u"common text");
  EXPECT_EQ(Get(Subkey(kSearchAnnotationKey, u"example.com"), u"ScriptFileContent"),
            u"script text");
  EXPECT_TRUE(TempFolderIsEmpty());
}

TEST_F(WorkerServerTest, AFileThatFailsItsProofOrBoundLeavesTheStoreUntouched) {
  Serve({{"qta0300_versions.xml", VersionsText({{"common", "a.js", "1"}, {"common", "b.js", "1"}})},
         {"a.js", "first"},
         {"b.js", "second"}});
  struct Case {
    const char* what;
    SignedFolder::Fault fault;
    bool oversized;
    HRESULT result;
  };
  const std::vector<Case> cases = {
      {"changed after signing", SignedFolder::Fault::kChangedAfterSigning, false, E_FAIL},
      {"a look-alike signer", SignedFolder::Fault::kLookAlikeSigner, false, E_FAIL},
      {"no PKCS #7 signature", SignedFolder::Fault::kNotPkcs7, false, E_FAIL},
      {"beyond the bound", SignedFolder::Fault::kNone, true, lumpath::kDownloadTooLarge},
  };
  for (const Case& c : cases) {
    folder_->SetFault("b.js", c.fault);
    if (c.oversized) {
      server_.SetFault("/b.js", ratingsserver::Fault::Oversized(lumpath::kMaxConfigFileBytes + 1));
    }
    EXPECT_EQ(Run(), (JobState{vnJobMgr::kJobStateFailed, c.result})) << c.what;
    EXPECT_EQ(RequestTargets().back(), "/b.js&v=2") << c.what;
    EXPECT_EQ(Get(Subkey(kSearchCommonKey, u"a.js"), u"Content"), std::nullopt) << c.what;
    EXPECT_TRUE(TempFolderIsEmpty()) << c.what;
  }
}

TEST_F(WorkerServerTest, AnEmptySignatureStopsBeforeTheFile) {
  Serve({{"qta0300_versions.xml", VersionsText({{"common", "a.js", "1"}})}, {"a.js", "text"}});
  server_.SetFault("/a.js.sig", ratingsserver::Fault::EmptyBody());
  EXPECT_EQ(Run(), kFailed);
  EXPECT_EQ(RequestTargets().back(), "/a.js.sig&v=2");
  EXPECT_TRUE(TempFolderIsEmpty());
}

TEST_F(WorkerServerTest, RunsKilledAtRandomPointsLeaveTheNextRunToSucceed) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer ends a forked child that starts a thread";
#endif
  constexpr int kKills = 100;
  Serve({{"qta0300_versions.xml",
          VersionsText({{"common", "a.js", "1"}, {"example.com", "b.js", "1"}})},
         {"a.js", "common text"},
         {"b.js", "script text"}});
  // Every run finds both files changed again.
  auto forgetVersions = [this] {
    PutString(Subkey(kSearchCommonKey, u"a.js").c_str(), u"Version", u"0");
    PutString(Subkey(kSearchAnnotationKey, u"example.com").c_str(), u"ScriptFileVersion", u"0");
  };
  forgetVersions();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Run(), kDone);
  const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);

  std::mt19937 random(20261227);
  std::uniform_int_distribution<int64_t> killAt(0, runTime.count() * 12 / 10);
  for (int kill = 0; kill < kKills; ++kill) {
    forgetVersions();
    const std::chrono::microseconds delay(killAt(random));
    vntest::ChildProcess child([](vntest::ChildChannel&) {
      return lumpath_test::RunWorkerOnce<KitTrustWorker>(
                 [](KitTrustWorker& worker) { worker.trust = &kit_.trust; },
                 [](KitTrustWorker&, const std::vector<JobState>&) {}) == kDone
                 ? 0
                 : 1;
    });
    std::this_thread::sleep_for(delay);
    child.Kill();
    ASSERT_EQ(Run(), kDone) << "after a kill at " << delay.count() << " us";
    EXPECT_EQ(Get(Subkey(kSearchCommonKey, u"a.js"), u"Content"), u"common text");
    EXPECT_EQ(Get(Subkey(kSearchAnnotationKey, u"example.com"), u"ScriptFileContent"),
              u"script text");
  }
}

}  // namespace

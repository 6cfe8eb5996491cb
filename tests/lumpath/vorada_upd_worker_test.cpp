// The ratings-configuration worker's runs over a server that serves signed files from
// memory: what each run asks for and in which order, the states and results it reports,
// and what reaches the settings store.
#include "voradacomm/vorada_upd_worker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fake_lookup_service.h"
#include "framework_switches.h"
#include "frame/factory.h"
#include "framework/host/core/host_job.h"
#include "kit_signing.h"
#include "settings_fixture.h"
#include "voradacomm/config_settings.h"
#include "worker_run.h"

namespace {

using lumpath::kRatingsConfigKey;
using lumpath::kRatingsFeatureKey;
using lumpath::kSearchAnnotationKey;
using lumpath::kSearchCommonKey;
using lumpath::Subkey;
using lumpath_test::FakeLookupService;
using vnhost::JobState;
using Requests = std::vector<std::u16string>;

using lumpath_test::kDone;
using lumpath_test::kFailed;
using lumpath_test::Listed;
using lumpath_test::VersionsText;

const Requests kVersionsRequests = {u"qta0300_versions.xml.grd", u"qta0300_versions.xml.sig",
                                    u"qta0300_versions.xml"};

// A worker whose server and trusted chain are the test's.
class KitWorker : public CVoradaUpdWorker {
 public:
  FakeLookupService* server = nullptr;
  const gfs::TrustSettings* trust = nullptr;
  int lookupsMade = 0;

 protected:
  HRESULT CreateLookupService(ILookupService** lookup) override {
    ++lookupsMade;
    server->AddRef();
    *lookup = server;
    return S_OK;
  }
  const gfs::TrustSettings& TrustSettings() override { return *trust; }
};

const std::string kConfigText =
    "<cfg><section type=\"config\"><serverip>new.example:81</serverip>"
    "<reportserver>report.example</reportserver></section></cfg>";

class VoradaUpdWorkerTest : public lumpath_test::SettingsTest {
 protected:
  void SetUp() override {
    lumpath_test::SettingsTest::SetUp();
    server_ = FakeLookupService::Create();
    PutDword(kRatingsFeatureKey, u"Enabled", 1);
    Put(kRatingsConfigKey, u"ServerIP", u"ratings.example:8080");
    Put(kRatingsConfigKey, u"ConfigFileName", u"qta_config.xml");
    Put(kRatingsConfigKey, u"ConfigVersion", u"1");
  }
  void TearDown() override { server_->Release(); }

  void ServeVersions(const std::vector<Listed>& files) {
    kit_.Serve(*server_, "qta0300_versions.xml", VersionsText(files));
  }
  // One run of a worker made as the host makes it: the final state it reported.
  JobState Run() {
    return lumpath_test::RunWorkerOnce<KitWorker>(
        [this](KitWorker& worker) {
          worker.server = server_;
          worker.trust = &kit_.trust;
        },
        [this](KitWorker& worker, std::vector<JobState> states) {
          lookupsMade_ = worker.lookupsMade;
          states_ = std::move(states);
        });
  }

  static const lumpath_test::KitSigning kit_;
  FakeLookupService* server_ = nullptr;
  int lookupsMade_ = 0;
  std::vector<JobState> states_;
};

const lumpath_test::KitSigning VoradaUpdWorkerTest::kit_;

TEST_F(VoradaUpdWorkerTest, AFeatureSwitchedOffOrNoServerFailsWithoutARequest) {
  PutDword(kRatingsFeatureKey, u"Enabled", 0);
  EXPECT_EQ(Run(), kFailed);
  EXPECT_EQ(states_.front(), (JobState{vnJobMgr::kJobStateRunning, S_OK}));
  EXPECT_EQ(lookupsMade_, 0);

  PutDword(kRatingsFeatureKey, u"Enabled", 1);
  Put(kRatingsConfigKey, u"ServerIP", u"");
  EXPECT_EQ(Run(), kFailed);
  EXPECT_EQ(lookupsMade_, 0);
  EXPECT_TRUE(server_->Requests().empty());
}

TEST_F(VoradaUpdWorkerTest, WhenEveryFileIsCurrentOnlyTheVersionsFileIsFetched) {
  Put(Subkey(kSearchCommonKey, u"a.js"), u"Version", u"3");
  ServeVersions({{"config", "qta_config.xml", "1.0"}, {"common", "a.js", "3"}});
  EXPECT_EQ(Run(), kDone);
  EXPECT_EQ(server_->Requests(), kVersionsRequests);
  EXPECT_EQ(server_->Server(), u"ratings.example:8080");
}

TEST_F(VoradaUpdWorkerTest, ChangedFilesAreFetchedLowerCasedInNameOrderAndWritten) {
  ServeVersions({{"example.com", "B.js", "2"}, {"common", "a.js", "1"},
                 {"config", "QTA_Config.xml", "2"}});
  kit_.Serve(*server_, "a.js", std::string("common text\0proved, not kept", 29));
  kit_.Serve(*server_, "b.js", "script text");
  kit_.Serve(*server_, "qta_config.xml", kConfigText);
  EXPECT_EQ(Run(), kDone);
  Requests expected = kVersionsRequests;
  for (const char16_t* name : {u"a.js", u"b.js", u"qta_config.xml"}) {
    for (const char16_t* suffix : {u".grd", u".sig", u""}) {
      expected.push_back(std::u16string(name) + suffix);
    }
  }
  EXPECT_EQ(server_->Requests(), expected);
  EXPECT_EQ(Get(kRatingsConfigKey, u"ServerIP"), u"new.example:81");
  EXPECT_EQ(Get(kRatingsConfigKey, u"ConfigVersion"), u"2");
  EXPECT_EQ(Get(Subkey(kSearchCommonKey, u"a.js"), u"Content"), u"common text");
  EXPECT_EQ(Get(Subkey(kSearchAnnotationKey, u"example.com"), u"ScriptFileName"), u"b.js");
}

TEST_F(VoradaUpdWorkerTest, AFileThatFailsItsProofLeavesTheStoreUntouched) {
  ServeVersions({{"common", "a.js", "1"}, {"common", "b.js", "1"}});
  kit_.Serve(*server_, "a.js", "first");
  kit_.Serve(*server_, "b.js", "second");
  server_->Serve(u"b.js", "changed after signing");
  EXPECT_EQ(Run(), kFailed);
  EXPECT_EQ(server_->Requests().back(), u"b.js");
  EXPECT_EQ(Get(Subkey(kSearchCommonKey, u"a.js"), u"Content"), std::nullopt);
}

TEST_F(VoradaUpdWorkerTest, AVersionsFileThatCannotBeUsedFailsTheRun) {
  // Not proved, then proved but listing nothing usable.
  kit_.Serve(*server_, "qta0300_versions.xml", VersionsText({{"common", "a.js", "1"}}));
  server_->Serve(u"qta0300_versions.xml", VersionsText({{"common", "b.js", "1"}}));
  EXPECT_EQ(Run(), kFailed);
  ServeVersions({{"common", "../evil", "1"}, {"common", "a\\b", "1"}});
  EXPECT_EQ(Run(), kFailed);
}

TEST_F(VoradaUpdWorkerTest, UnsafeNamesAreNeverFetchedOrWritten) {
  ServeVersions({{"common", "../evil", "1"}, {"common", "a\\b", "1"}, {"../up", "s.js", "1"},
                 {"common", "a.js", "1"}});
  kit_.Serve(*server_, "a.js", "common text");
  EXPECT_EQ(Run(), kDone);
  Requests expected = kVersionsRequests;
  expected.insert(expected.end(), {u"a.js.grd", u"a.js.sig", u"a.js"});
  EXPECT_EQ(server_->Requests(), expected);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(machineRoot())) {
    EXPECT_NE(entry.path().filename(), "evil") << entry.path();
  }
}

TEST_F(VoradaUpdWorkerTest, TheConfigFileIsFetchedOnlyUnderTheStoredName) {
  for (const char16_t* stored : {u"", u"other.xml"}) {
    Put(kRatingsConfigKey, u"ConfigFileName", stored);
    server_->Release();
    server_ = FakeLookupService::Create();
    ServeVersions({{"config", "qta_config.xml", "9"}});
    EXPECT_EQ(Run(), kDone);
    EXPECT_EQ(server_->Requests(), kVersionsRequests);
  }
}

TEST_F(VoradaUpdWorkerTest, WritingFailuresDoNotChangeTheRunsResult) {
  ServeVersions({{"config", "qta_config.xml", "9"}, {"common", "a.js", "1"}});
  kit_.Serve(*server_, "qta_config.xml",
             "<cfg><section type=\"config\"><serverip>new.example</serverip>"
             "<reportserver>r</reportserver></section><section/></cfg>");
  kit_.Serve(*server_, "a.js", "common text");
  EXPECT_EQ(Run(), kDone);
  EXPECT_EQ(Get(kRatingsConfigKey, u"ServerIP"), u"new.example") << "the first section stays";
  EXPECT_EQ(Get(kRatingsConfigKey, u"ConfigVersion"), u"1");
  EXPECT_EQ(Get(Subkey(kSearchCommonKey, u"a.js"), u"Content"), std::nullopt);
}

TEST_F(VoradaUpdWorkerTest, CompleteReportsDoneOnTheJobHeldNow) {
  CTalFactoryImpl<KitWorker> factory;
  void* object = nullptr;
  ASSERT_EQ(factory.CreateInstance(&vnJobMgr::IID_Worker, &object), VN_OK);
  auto* worker = static_cast<vnJobMgr::IWorker*>(object);
  EXPECT_EQ(worker->Complete(7), S_OK) << "no job: nothing to report";
  vnhost::HostJob* job = vnhost::HostJob::Create(0);
  ASSERT_EQ(worker->Create(job), S_OK);
  EXPECT_EQ(worker->Complete(7), S_OK);
  EXPECT_EQ(job->States(), std::vector<JobState>{kDone});
  EXPECT_EQ(worker->Notify7(1), E_NOTIMPL);
  EXPECT_EQ(worker->OnClientCommand(1, 2, 3), E_NOTIMPL);
  worker->Stop();
  worker->Release();
  job->Release();
}

}  // namespace

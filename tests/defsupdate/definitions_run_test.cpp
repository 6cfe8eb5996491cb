// The definitions run end to end on a machine root like the product's: the sample
// definitions packed in QtaDefs.qtz, the settings service running, the announcement event
// created, the component-sync key present. A good run, job data that skips the run, the
// archive failures that request a component sync, a rule file missing from the archive,
// and a stop while another process holds the rules-file lock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Include/qtSettingsHelper.h"
#include "child_process.h"
#include "defs_fixture.h"
#include "framework/host/core/settings_service.h"
#include "defsupdate/component_sync.h"
#include "defsupdate/defs_update_worker.h"
#include "frame/factory.h"
#include "framework/host/core/host_job.h"
#include "framework/vnGLog/log_files.h"
#include "vnGenericLog/ILogManager.h"
#include "vnLib/Paths.h"
#include "vnLib/SyncObjects.h"
#include "winplat/registry.h"
#include "winplat/sync.h"
#include "test_files.h"
#include "zip_fixture.h"

namespace {

namespace fs = std::filesystem;
using vnhost::HostJob;
using vnhost::JobState;

constexpr char16_t kStatisticsKey[] = u"Dynamic\\QTA\\Settings\\Statistics";
constexpr char16_t kWebProtectionKey[] = u"Dynamic\\QTA\\Settings\\WebProtection";
constexpr char16_t kSyncKey[] = u"SOFTWARE\\Taldric\\QTA\\RNE\\RequestComponentSync";
constexpr JobState kRunning{vnJobMgr::kJobStateRunning, S_OK};
constexpr JobState kDone{vnJobMgr::kJobStateDone, S_OK};

class DefinitionsRunTest : public vntest::DefsTest {
 protected:
  DefinitionsRunTest() : DefsTest({"vnSet.dll", "DuRnCbk.dll", "DefUtKRZ.dll", "vnGLog.dll"}) {}

  void SetUp() override {
    DefsTest::SetUp();
    defs_ = vntest::MadeFolder(u"%WEBPROTECTIONDEFS%");
    data_ = vntest::MadeFolder(u"%QTADataDir%");
    vntest::Configure("framework/DefUtKRZ.conf", "DefsDate", "2024 3 7 5");
    std::vector<vntest::ZipEntrySpec> entries;
    for (const auto& file : fs::directory_iterator(VN_SAMPLE_DEFS_DIR)) {
      entries.push_back({file.path().filename().string(), vntest::ReadAll(file.path())});
    }
    vntest::WriteZip(defs_ / "QtaDefs.qtz", entries);
    CreateSyncKey();
    ASSERT_TRUE(announcement_.Create(nullptr, true, false, u"NewGKRXConfig"));
    settings_.emplace();
    ASSERT_EQ(settings_->Initialize(), S_OK);
    ASSERT_EQ(settings_->PutString(kWebProtectionKey, u"Version", u"1"), S_OK);
  }

  // One run of a definitions worker on a host job with data value `value`: the states
  // the job saw.
  std::vector<JobState> Run(uint32_t value = 0) {
    CTalFactoryImpl<CDefsUpdateWorker> factory;
    void* object = nullptr;
    EXPECT_EQ(factory.CreateInstance(&vnJobMgr::IID_Worker, &object), VN_OK);
    auto* worker = static_cast<vnJobMgr::IWorker*>(object);
    HostJob* job = HostJob::Create(value);
    EXPECT_EQ(worker->Create(job), S_OK);
    EXPECT_EQ(worker->Start(), S_OK);
    if (value != CDefsUpdateWorker::kSkipJobValue) {
      EXPECT_TRUE(job->WaitForFinalState(vntest::kPatience));
    }
    EXPECT_EQ(worker->Stop(), S_OK);
    EXPECT_EQ(worker->Release(), 0);
    std::vector<JobState> states = job->States();
    job->Release();
    return states;
  }

  int64_t Dword(const char16_t* key, const char16_t* name) {
    uint32_t value = 0;
    return settings_->GetDword(key, name, &value) < 0 ? -1 : int64_t{value};
  }

  // An empty key for the component-sync request.
  void CreateSyncKey() {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSyncKey);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSyncKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              0);
    RegCloseKey(key);
  }

  // Stores the archive's in-progress flag.
  void SetZipInProgress(uint32_t value) {
    CRefPtr<vnSettings::ISettings> object;
    ASSERT_GE(settings_->GetSettings(kWebProtectionKey, object.Receive()), 0);
    ASSERT_GE(object->PutDword(u"DefsZipInProgress", value), 0);
    ASSERT_GE(settings_->PutSettings(object.Get()), 0);
  }

  // The component-sync values written so far.
  size_t SyncValues() {
    HKEY key = nullptr;
    size_t values = 0;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSyncKey, 0, KEY_READ, &key) != 0) return 0;
    for (DWORD index = 0;; ++index, ++values) {
      char16_t name[64];
      DWORD length = 64;
      if (RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != 0) break;
    }
    RegCloseKey(key);
    return values;
  }

  // The update-log records written so far.
  std::vector<std::string> LogRecords() {
    std::vector<std::string> records;
    std::ifstream file(vnglog::LogFilePath(vnGenericLog::LOGID_Update));
    for (std::string line; std::getline(file, line);) {
      records.push_back(line.substr(line.find(' ') + 1));
    }
    return records;
  }

  // The names of the files loose in the definitions folder with `extension`.
  size_t Loose(const std::string& extension) {
    size_t count = 0;
    for (const auto& file : fs::recursive_directory_iterator(defs_)) {
      if (file.path().extension() == extension) ++count;
    }
    return count;
  }

  vnhost::SettingsService service_;
  std::optional<CSettingsHelper> settings_;  // made once the core module is bound
  vnLib::CEvent announcement_;
  fs::path defs_;
  fs::path data_;
};

TEST_F(DefinitionsRunTest, AGoodRunRebuildsTheRulesImportsTheSettingsAndPacksAgain) {
  std::thread waiter([&] {
    EXPECT_EQ(WaitForSingleObject(announcement_.GetHandle(), vntest::kPatienceMs), WAIT_OBJECT_0);
  });
  ASSERT_TRUE(vntest::WaitForWaiters(announcement_.GetHandle(), 1));
  EXPECT_EQ(Run(), (std::vector<JobState>{kRunning, kDone}));
  waiter.join();

  EXPECT_GT(fs::file_size(data_ / "hppw.dat"), 8u);
  EXPECT_EQ(Loose(".xml"), 0u);
  EXPECT_EQ(Loose(".vns"), 0u);
  const std::vector<vntest::ZipDirectoryEntry> entries =
      vntest::ReadZipDirectory(defs_ / "QtaDefs.qtz");
  ASSERT_EQ(entries.size(), 13u);
  for (size_t i = 0; i < entries.size(); ++i) {
    const bool xml = i < 10;
    EXPECT_EQ(fs::path(entries[i].name).extension(), xml ? ".xml" : ".vns") << entries[i].name;
    EXPECT_EQ(entries[i].flags & 0x06, xml ? vntest::kDeflateFast : vntest::kDeflateNormal);
  }
  EXPECT_EQ(Dword(kWebProtectionKey, u"DefsZipInProgress"), 0);
  const std::string identifiers = vntest::ReadAll(fs::path(VN_SAMPLE_DEFS_DIR) / "Identifiers.xml");
  EXPECT_EQ(Dword(kStatisticsKey, u"AntiPhishingConfigNumURLRules"),
            static_cast<int64_t>(vntest::Occurrences(identifiers, "<URL>")));
  EXPECT_EQ(Dword(kStatisticsKey, u"AntiPhishingConfigNumHostnameRules"),
            static_cast<int64_t>(vntest::Occurrences(identifiers, "<Hostname>")));
  EXPECT_GT(Dword(kStatisticsKey, u"AntiPhishingConfigNumWebAuthSites"), 0);
  EXPECT_EQ(LogRecords(), std::vector<std::string>{R"([-, ["20240307.005", true]])"});
  EXPECT_EQ(SyncValues(), 0u);
}

TEST_F(DefinitionsRunTest, JobDataValueTwoReportsNothingAndChangesNothing) {
  const std::string archive = vntest::ReadAll(defs_ / "QtaDefs.qtz");
  EXPECT_TRUE(Run(CDefsUpdateWorker::kSkipJobValue).empty());
  EXPECT_EQ(vntest::ReadAll(defs_ / "QtaDefs.qtz"), archive);
  EXPECT_FALSE(fs::exists(data_ / "hppw.dat"));
  EXPECT_TRUE(LogRecords().empty());
}

TEST_F(DefinitionsRunTest, AMissingArchiveRequestsASyncAndEndsDoneWithALogRecord) {
  fs::remove(defs_ / "QtaDefs.qtz");
  EXPECT_EQ(Run(), (std::vector<JobState>{kRunning, kDone}));
  EXPECT_EQ(SyncValues(), 2u);
  EXPECT_FALSE(fs::exists(data_ / "hppw.dat"));
  EXPECT_EQ(LogRecords().size(), 1u);
}

TEST_F(DefinitionsRunTest, AWorkInProgressFlagOrACorruptArchiveRequestsASync) {
  SetZipInProgress(1);
  EXPECT_EQ(Run(), (std::vector<JobState>{kRunning, kDone}));
  EXPECT_EQ(SyncValues(), 2u);
  EXPECT_TRUE(fs::exists(defs_ / "QtaDefs.qtz"));

  std::ofstream(defs_ / "QtaDefs.qtz", std::ios::binary | std::ios::trunc) << "corrupt";
  CreateSyncKey();
  SetZipInProgress(0);
  EXPECT_EQ(Run(), (std::vector<JobState>{kRunning, kDone}));
  EXPECT_EQ(SyncValues(), 2u);
  EXPECT_FALSE(fs::exists(data_ / "hppw.dat"));
}

TEST_F(DefinitionsRunTest, AMissingRuleFileKeepsTheRulesFileSkipsTheImportAndPacksAgain) {
  std::vector<vntest::ZipEntrySpec> entries;
  for (const auto& file : fs::directory_iterator(VN_SAMPLE_DEFS_DIR)) {
    if (file.path().filename() == "Identifiers.xml") continue;
    entries.push_back({file.path().filename().string(), vntest::ReadAll(file.path())});
  }
  vntest::WriteZip(defs_ / "QtaDefs.qtz", entries);
  std::ofstream(data_ / "hppw.dat", std::ios::binary) << "the old rules";

  EXPECT_EQ(Run(), (std::vector<JobState>{kRunning, kDone}));
  EXPECT_EQ(vntest::ReadAll(data_ / "hppw.dat"), "the old rules");
  EXPECT_EQ(Dword(kStatisticsKey, u"AntiPhishingConfigNumWebAuthSites"), -1);
  EXPECT_EQ(vntest::ReadZipDirectory(defs_ / "QtaDefs.qtz").size(), entries.size());
  EXPECT_EQ(Loose(".vns"), 0u);
}

TEST_F(DefinitionsRunTest, AStopWhileAnotherProcessHoldsTheRulesLockEndsTheRunSoon) {
  std::ofstream(data_ / "hppw.dat", std::ios::binary) << "the old rules";
  vntest::ChildProcess holder([](vntest::ChildChannel& channel) {
    if (CreateMutexW(nullptr, TRUE, u"LockGKRXConfig") == nullptr) return 1;
    channel.Report("held");
    channel.WaitForCommand();
    return 0;
  });
  ASSERT_EQ(holder.NextReport(vntest::kPatience), "held");

  CTalFactoryImpl<CDefsUpdateWorker> factory;
  void* object = nullptr;
  ASSERT_EQ(factory.CreateInstance(&vnJobMgr::IID_Worker, &object), VN_OK);
  auto* worker = static_cast<vnJobMgr::IWorker*>(object);
  HostJob* job = HostJob::Create(0);
  ASSERT_EQ(worker->Create(job), S_OK);
  ASSERT_EQ(worker->Start(), S_OK);
  // The run waits for the lock once the rules are compiled.
  ASSERT_TRUE(vntest::WaitUntil([&] { return fs::exists(defs_ / "Identifiers.xml"); }));
  ASSERT_TRUE(vntest::WaitUntil([&] {
    for (const auto& file : fs::directory_iterator(data_)) {
      if (file.path().extension() == ".zip" && fs::file_size(file.path()) > 0) return true;
    }
    return false;
  }));
  const auto stopping = std::chrono::steady_clock::now();
  EXPECT_EQ(worker->Stop(), S_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(2));
  holder.Send("die");
  EXPECT_EQ(holder.Join(), 0);

  const std::vector<JobState> states = job->States();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[1], kDone);  // the re-pack's result
  EXPECT_EQ(vntest::ReadAll(data_ / "hppw.dat"), "the old rules");
  EXPECT_EQ(Dword(kStatisticsKey, u"AntiPhishingConfigNumURLRules"), -1);
  EXPECT_EQ(worker->Release(), 0);
  job->Release();
}

}  // namespace

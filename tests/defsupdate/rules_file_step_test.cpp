// The rules-file step: the sample definitions compiled into hppw.dat of the data folder,
// the announcement, the rule statistics, and the failures that leave the old file whole
// and no temporary file behind (no announcement event, a missing rule file, a file that
// cannot be replaced, a stop while another process holds the lock).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "Include/qtSettingsHelper.h"
#include "child_process.h"
#include "defs_fixture.h"
#include "test_files.h"
#include "framework/host/core/settings_service.h"
#include "defsupdate/rules_file_step.h"
#include "vnLib/Paths.h"
#include "vnLib/SyncObjects.h"
#include "winplat/handles.h"
#include "winplat/sync.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kStatisticsKey[] = u"Dynamic\\QTA\\Settings\\Statistics";

// Waits on the announcement event until it is pulsed or the test releases it.
class AnnouncementWatch {
 public:
  explicit AnnouncementWatch(HANDLE event)
      : event_(event),
        waiter_([this] { result_ = WaitForSingleObject(event_, vntest::kPatienceMs); }) {
    EXPECT_TRUE(vntest::WaitForWaiters(event_, 1));
  }
  ~AnnouncementWatch() {
    if (waiter_.joinable()) Finish();
  }
  // True when the event was pulsed before this call.
  bool Finish() {
    const bool stillWaiting = vntest::WaitForWaiters(event_, 1, std::chrono::milliseconds(0));
    if (stillWaiting) SetEvent(event_);
    waiter_.join();
    ResetEvent(event_);
    return !stillWaiting && result_ == WAIT_OBJECT_0;
  }

 private:
  HANDLE event_;
  DWORD result_ = WAIT_FAILED;
  std::thread waiter_;
};

class RulesFileStepTest : public vntest::DefsTest {
 protected:
  RulesFileStepTest() : DefsTest({"vnSet.dll"}) {}

  void SetUp() override {
    DefsTest::SetUp();
    defs_ = vntest::MadeFolder(u"%WEBPROTECTIONDEFS%");
    data_ = vntest::MadeFolder(u"%QTADataDir%");
    for (const auto& file : fs::directory_iterator(VN_SAMPLE_DEFS_DIR)) {
      fs::copy_file(file.path(), defs_ / file.path().filename());
    }
    ASSERT_TRUE(announcement_.Create(nullptr, true, false, u"NewGKRXConfig"));
    ASSERT_TRUE(abort_.Create(nullptr, true, false, nullptr));
  }

  HRESULT Update() {
    return UpdateRulesFile(vntest::Wide(defs_).c_str(), vntest::Wide(data_).c_str(),
                           abort_.GetHandle());
  }

  // The data folder's files other than hppw.dat.
  std::vector<std::string> Leftovers() {
    std::vector<std::string> names;
    for (const auto& file : fs::directory_iterator(data_)) {
      if (file.path().filename() != "hppw.dat") names.push_back(file.path().filename());
    }
    return names;
  }

  // A statistic as stored, or -1 when it is missing.
  int64_t Statistic(const char16_t* name) {
    CSettingsHelper settings;
    uint32_t value = 0;
    if (settings.Initialize() < 0 || settings.GetDword(kStatisticsKey, name, &value) < 0) return -1;
    return value;
  }

  vnhost::SettingsService service_;
  vnLib::CEvent announcement_;
  vnLib::CEvent abort_;
  fs::path defs_;
  fs::path data_;
};

TEST_F(RulesFileStepTest, CompilesTheRulesFileAnnouncesItAndCountsTheRules) {
  AnnouncementWatch watch(announcement_.GetHandle());
  ASSERT_EQ(Update(), S_OK);
  EXPECT_TRUE(watch.Finish());
  EXPECT_GT(fs::file_size(data_ / "hppw.dat"), 8u);
  EXPECT_TRUE(Leftovers().empty());
  const std::string identifiers = vntest::ReadAll(defs_ / "Identifiers.xml");
  EXPECT_EQ(Statistic(u"AntiPhishingConfigNumURLRules"),
            static_cast<int64_t>(vntest::Occurrences(identifiers, "<URL>")));
  EXPECT_EQ(Statistic(u"AntiPhishingConfigNumHostnameRules"),
            static_cast<int64_t>(vntest::Occurrences(identifiers, "<Hostname>")));

  // A second step replaces the file in place.
  ASSERT_EQ(Update(), S_OK);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(RulesFileStepTest, WithoutTheAnnouncementEventNothingIsTouched) {
  announcement_.Close();
  EXPECT_EQ(Update(), E_OUTOFMEMORY);
  EXPECT_TRUE(fs::is_empty(data_));
  EXPECT_EQ(Statistic(u"AntiPhishingConfigNumURLRules"), -1);
}

TEST_F(RulesFileStepTest, AMissingRuleFileKeepsTheOldRulesFileAndLeavesNoTemporaryFile) {
  std::ofstream(data_ / "hppw.dat", std::ios::binary) << "the old rules";
  fs::remove(defs_ / "Identifiers.xml");
  AnnouncementWatch watch(announcement_.GetHandle());
  EXPECT_EQ(Update(), E_UNEXPECTED);
  EXPECT_FALSE(watch.Finish());
  EXPECT_EQ(vntest::ReadAll(data_ / "hppw.dat"), "the old rules");
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_EQ(Statistic(u"AntiPhishingConfigNumURLRules"), -1);
}

TEST_F(RulesFileStepTest, AFileThatCannotBeReplacedStaysAndIsNotAnnouncedButTheRulesAreCounted) {
  fs::create_directories(data_ / "hppw.dat" / "in-the-way");
  AnnouncementWatch watch(announcement_.GetHandle());
  EXPECT_EQ(Update(), E_UNEXPECTED);
  EXPECT_FALSE(watch.Finish());
  EXPECT_TRUE(fs::exists(data_ / "hppw.dat" / "in-the-way"));
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_GT(Statistic(u"AntiPhishingConfigNumURLRules"), 0);
}

TEST_F(RulesFileStepTest, AStopWhileAnotherProcessHoldsTheLockEndsTheWaitSoon) {
  std::ofstream(data_ / "hppw.dat", std::ios::binary) << "the old rules";
  vntest::ChildProcess holder([](vntest::ChildChannel& channel) {
    HANDLE lock = CreateMutexW(nullptr, TRUE, u"LockGKRXConfig");
    if (lock == nullptr) return 1;
    channel.Report("held");
    channel.WaitForCommand();
    return 0;
  });
  ASSERT_EQ(holder.NextReport(vntest::kPatience), "held");
  ASSERT_TRUE(abort_.Set());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(Update(), E_UNEXPECTED);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2) +
                                                            std::chrono::milliseconds(500));
  holder.Send("die");
  EXPECT_EQ(holder.Join(), 0);
  EXPECT_EQ(vntest::ReadAll(data_ / "hppw.dat"), "the old rules");
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_EQ(Statistic(u"AntiPhishingConfigNumURLRules"), -1);
}

}  // namespace

// The update-log record through vnGLog.dll: its layout, the log helper's operations, a
// missing module, the log's failures, and vnhost log printing the records.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "defs_fixture.h"
#include "defsupdate/log_data_helper.h"
#include "defsupdate/update_log_record.h"
#include "framework/vnGLog/log_files.h"

namespace {

constexpr char kConfig[] = "framework/vnGLog.conf";

class UpdateLogTest : public vntest::DefsTest {
 protected:
  UpdateLogTest() : DefsTest({"vnGLog.dll"}) {}

  // The records of the update log, each without its time stamp.
  std::vector<std::string> Records() {
    std::vector<std::string> records;
    std::ifstream file(vnglog::LogFilePath(vnGenericLog::LOGID_Update));
    // The cut is after the first space, so the spaces inside the record survive. A line without
    // any space is kept whole, because npos + 1 wraps to 0.
    for (std::string line; std::getline(file, line);) records.push_back(line.substr(line.find(' ') + 1));
    return records;
  }
};

TEST_F(UpdateLogTest, TheRecordHoldsTheVersionAndTheSourceFlagInElementOne) {
  // The source constant decides the flag: the definitions run gives true, the update engine false.
  ASSERT_EQ(WriteUpdateLogRecord(kLogFromDefinitionsRun, u"20240307.005"), S_OK);
  ASSERT_EQ(WriteUpdateLogRecord(kLogFromUpdateEngine, u"20240308.001"), S_OK);
  // Element 0 is empty; the flag is a bool, not a number.
  EXPECT_EQ(Records(), (std::vector<std::string>{R"([-, ["20240307.005", true]])",
                                                 R"([-, ["20240308.001", false]])"}));
}

TEST_F(UpdateLogTest, HelperOperationsNeedAnOpenLog) {
  CLogDataHelper log;
  CRefPtr<IValueArray> record;
  // Before Open the record operations answer E_INVALIDARG, but Write answers E_FAIL, the same as
  // after ReleaseAll below.
  EXPECT_EQ(log.BeginRecord(), E_INVALIDARG);
  EXPECT_EQ(log.GetRecord(record.Receive()), E_INVALIDARG);
  EXPECT_EQ(log.Commit(), E_INVALIDARG);
  EXPECT_EQ(log.Write(nullptr), E_FAIL);

  ASSERT_EQ(log.Open(vnGenericLog::LOGID_Update), S_OK);
  ASSERT_EQ(log.BeginRecord(), S_OK);
  ASSERT_EQ(log.GetRecord(record.Receive()), S_OK);
  // Only element 2 is set, so elements 0 and 1 print as "-" in the expected record.
  ASSERT_TRUE(record->SetDword(2, 7));
  EXPECT_EQ(log.Write(record.Get()), S_OK);
  EXPECT_EQ(log.Commit(), S_OK);
  log.ReleaseAll();
  // The test still holds the record, so it is the closed log that makes this write fail.
  EXPECT_EQ(log.Write(record.Get()), E_FAIL);
  EXPECT_EQ(Records(), std::vector<std::string>{"[-, -, 7]"});
}

TEST_F(UpdateLogTest, FailuresOfTheLogAreTheResult) {
  vntest::Configure(kConfig, "Fail.WriteRecord", "0x80070070");
  EXPECT_EQ(WriteUpdateLogRecord(true, u"20240307.005"), static_cast<HRESULT>(0x80070070));
  // The write fault is still switched on, but the log is opened first, so the result is now that
  // of the open.
  vntest::Configure(kConfig, "Fail.OpenLog", "0x80004005");
  EXPECT_EQ(WriteUpdateLogRecord(true, u"20240307.005"), E_FAIL);
  EXPECT_TRUE(Records().empty());
}

TEST_F(UpdateLogTest, AMissingModuleGivesEOutOfMemory) {
  // With no module in the framework folder there is nothing to load, and the call must fail
  // without leaving a log folder behind.
  vntest::UseFrameworkFolder({});
  EXPECT_EQ(WriteUpdateLogRecord(true, u"20240307.005"), E_OUTOFMEMORY);
  EXPECT_FALSE(std::filesystem::exists(vnglog::LogFolder()));
}

TEST_F(UpdateLogTest, VnhostLogPrintsTheRecords) {
  ASSERT_EQ(WriteUpdateLogRecord(true, u"20240307.005"), S_OK);
  // Runs the host program as a child process and returns all it prints to standard output. If the
  // pipe cannot be opened the result is empty, and the checks below fail.
  const auto run = [&](const std::string& args) {
    const std::string command = vntest::BoundedCommand() + (vntest::BinFolder() / "vnhost").string() +
                                " --machine " + machineRoot().string() + " log " + args;
    // pclose as the deleter closes the pipe and waits for the child on every way out.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string out;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof(buffer), pipe.get()) != nullptr) out += buffer;
    return out;
  };
  const std::string id = "{27E24364-E5E4-406E-86DA-12EAD9A6217F}";
  const std::string one = run(id);
  // The leading space in the pattern stands for the gap after the time stamp.
  EXPECT_NE(one.find(R"( [-, ["20240307.005", true]])"), std::string::npos) << one;
  const std::string every = run("");
  // Without an ID on the command line, the output starts with the log's ID.
  EXPECT_EQ(every.rfind(id + ' ', 0), 0u) << every;
  EXPECT_NE(every.find(R"( [-, ["20240307.005", true]])"), std::string::npos) << every;
}

}  // namespace

/*
 * Checks which statements the timing scope and the location index trace, and at which level, by
 * reading them back from a sink file. Start turns the provider on with a new file, and Records
 * reads the file of the latest Start, so one test can compare two levels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_counter.h"
#include "frame/trace_provider.h"
#include "machine_root.h"
#include "rules/net_locations.h"
#include "rules/scoped_execution_timer.h"
#include "trace_capture.h"
#include "winplat/trace_control.h"

namespace rules {
namespace {

// {4FE3F2A4-9FC2-46FF-819D-A5EE7755247A}, the module's trace provider.
constexpr GUID kControlGuid = {
    0x4FE3F2A4, 0x9FC2, 0x46FF, {0x81, 0x9D, 0xA5, 0xEE, 0x77, 0x55, 0x24, 0x7A}};

using vntest::TraceTextBytes;

// Enables the module's provider at a level into a sink file of the test's machine root.
class RulesTraceTest : public vntest::MachineRootTest {
 protected:
  // This also runs after a failed ASSERT in the test body, so the provider does not stay on for
  // the next test.
  void TearDown() override {
    vnTrace::UnregisterProvider();
    winplat::DisableTraceProvider(kControlGuid);
  }

  void Start(uint8_t level) {
    // The counter gives trace1.log, then trace2.log, so records of an earlier Start in the same
    // test are not read again.
    sink_ = machineRoot() / ("trace" + std::to_string(++sinks_) + ".log");
    ASSERT_EQ(winplat::EnableTraceProvider(kControlGuid, level, 1, sink_), 0u);
    vnTrace::RegisterProvider();
  }

  std::vector<winplat::TraceRecord> Records() const { return vntest::ReadTraceRecords(sink_); }

 private:
  std::filesystem::path sink_;
  int sinks_ = 0;
};

TEST_F(RulesTraceTest, TimingScopeTracesItsTimeAtInformationLevel) {
  Start(4);
  {
    FakeCounter counter(1);
    CScopedExecutionTimer scope(u"Decrypt", counter);
    counter.Advance(1500);
  }
  {
    FakeCounter counter(1);
    CScopedExecutionTimer scope(nullptr, counter);
  }
  const std::vector<winplat::TraceRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].number, 10);
  EXPECT_EQ(records[0].arguments,
            std::vector<std::vector<uint8_t>>{TraceTextBytes(u"Time to execute Decrypt 1500ms")});
  EXPECT_EQ(records[1].arguments,
            std::vector<std::vector<uint8_t>>{TraceTextBytes(u"Time to execute 0ms")});

  // Level 3 is just below the level 4 used above, so the same kind of scope must now leave the new
  // file without records.
  Start(3);
  { CScopedExecutionTimer scope(u"Unpack"); }
  EXPECT_TRUE(Records().empty());
}

TEST_F(RulesTraceTest, NameTooLongForTheIndexIsAnError) {
  Start(2);
  NetLocations locations;
  LocationEntry entry;
  // 5000 characters are more than the index accepts. The entry is refused with false, and the
  // refusal is traced as a single statement that already passes at level 2.
  entry.Name = std::u16string(5000, u'a');
  EXPECT_FALSE(locations.AddLocation(entry));
  const std::vector<winplat::TraceRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].number, 10);
}

}  // namespace
}  // namespace rules

/*
 * Checks the stop watch and the timing text with a counter moved by hand, so no result depends on
 * real time. The number given to FakeCounter acts as the overhead that Calibrate measures and the
 * watch takes off, and what Advance adds is the time that should remain.
 */
#include <gtest/gtest.h>

#include "fake_counter.h"
#include "rules/scoped_execution_timer.h"
#include "rules/stop_watch.h"

namespace rules {
namespace {

TEST(StopWatchTest, TakesTheOverheadOffEachInterval) {
  FakeCounter counter(2);
  CStopWatch watch(counter);
  watch.Calibrate();
  watch.Start();
  counter.Advance(10);
  watch.Stop();
  EXPECT_DOUBLE_EQ(watch.GetElapsedMs(), 10.0);

  watch.Start();
  counter.Advance(5);
  watch.Stop();
  // Start does not clear the watch: 10 from the first interval plus 5 from the second, each
  // without its overhead of 2.
  EXPECT_DOUBLE_EQ(watch.GetElapsedMs(), 15.0);
}

TEST(StopWatchTest, StepWithinTheOverheadMeasuresZero) {
  FakeCounter counter(3);
  CStopWatch watch(counter);
  watch.Calibrate();
  watch.Start();
  watch.Stop();
  EXPECT_EQ(watch.GetElapsedMs(), 0.0);
}

TEST(StopWatchTest, ElapsedWhileRunningLeavesItRunning) {
  FakeCounter counter(0);
  CStopWatch watch(counter);
  watch.Calibrate();
  watch.Start();
  counter.Advance(7);
  EXPECT_DOUBLE_EQ(watch.GetElapsedMs(), 7.0);
  counter.Advance(4);
  EXPECT_DOUBLE_EQ(watch.GetElapsedMs(), 11.0);
  watch.Stop();
  counter.Advance(100);
  // Stop froze the total at 7 + 4 = 11, so the 100 that pass afterwards do not count.
  EXPECT_DOUBLE_EQ(watch.GetElapsedMs(), 11.0);
}

TEST(StopWatchTest, CalibrationIsKeptPerCounterAndClearsTheWatch) {
  FakeCounter counter(2);
  CStopWatch first(counter);
  first.Calibrate();
  first.Start();
  counter.Advance(10);
  first.Stop();
  first.Calibrate();  // clears; the overhead measured first stays
  EXPECT_EQ(first.GetElapsedMs(), 0.0);

  CStopWatch second(counter);
  second.Calibrate();
  second.Start();
  counter.Advance(4);
  second.Stop();
  EXPECT_DOUBLE_EQ(second.GetElapsedMs(), 4.0);
}

// The time is given to six significant digits, with an exponent once it needs more whole digits
// than that: 1234567 becomes 1.23457e+06. A null name drops out together with its space.
TEST(ExecutionTimeTextTest, Formats) {
  EXPECT_EQ(ExecutionTimeText(u"Decrypt", 12.3456789), u"Time to execute Decrypt 12.3457ms");
  EXPECT_EQ(ExecutionTimeText(u"Unpack", 0.0), u"Time to execute Unpack 0ms");
  EXPECT_EQ(ExecutionTimeText(u"CabExtract", 1234567.0), u"Time to execute CabExtract 1.23457e+06ms");
  EXPECT_EQ(ExecutionTimeText(nullptr, 0.0), u"Time to execute 0ms");
}

}  // namespace
}  // namespace rules

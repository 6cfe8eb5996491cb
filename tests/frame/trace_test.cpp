#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "frame/exception_report.h"
#include "frame/trace.h"
#include "frame/trace_provider.h"
#include "machine_root.h"
#include "trace_capture.h"
#include "winplat/guid.h"
#include "winplat/trace_control.h"

// {9C41E0B7-5D2A-4E63-B87F-0A6D13C5E924}
VN_TRACE_UNIT(0x9C41E0B7, 0x5D2A, 0x4E63, 0xB8, 0x7F, 0x0A, 0x6D, 0x13, 0xC5, 0xE9, 0x24)

namespace {

using Bytes = std::vector<uint8_t>;
using vntest::TraceTextBytes;

// {4FE3F2A4-9FC2-46FF-819D-A5EE7755247A}
constexpr GUID kControlGuid = {
    0x4FE3F2A4, 0x9FC2, 0x46FF, {0x81, 0x9D, 0xA5, 0xEE, 0x77, 0x55, 0x24, 0x7A}};
// {2D7C4A19-8E35-4B62-9F0D-7A1E6C3B58F4}, the unit of the error reports.
constexpr GUID kErrorReportUnit = {
    0x2D7C4A19, 0x8E35, 0x4B62, {0x9F, 0x0D, 0x7A, 0x1E, 0x6C, 0x3B, 0x58, 0xF4}};

GUID ThisUnit() {
  GUID unit;
  std::memcpy(&unit, &vnTraceUnitGuid, sizeof(unit));
  return unit;
}

Bytes IntBytes(uint32_t value) {
  Bytes bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

class TraceTest : public vntest::MachineRootTest {
 protected:
  void TearDown() override {
    vnTrace::UnregisterProvider();
    winplat::DisableTraceProvider(kControlGuid);
  }

  // Registers the provider and enables it into a new sink file.
  void Start(uint8_t level, uint32_t flags) {
    sink_ = machineRoot() / ("trace" + std::to_string(++sinks_) + ".log");
    ASSERT_EQ(winplat::EnableTraceProvider(kControlGuid, level, flags, sink_), 0u);
    vnTrace::RegisterProvider();
  }

  std::vector<winplat::TraceRecord> Records() const { return vntest::ReadTraceRecords(sink_); }

  std::vector<uint16_t> Numbers() const { return vntest::ReadTraceNumbers(sink_); }

  std::filesystem::path sink_;
  int sinks_ = 0;
};

TEST_F(TraceTest, WritesAStatementOnlyAtAnEnabledLevelWithFlagBitZero) {
  struct Case {
    uint8_t level;
    uint32_t flags;
    std::vector<uint16_t> written;
  };
  const Case kCases[] = {
      {4, 1, {10, 11, 12}}, {3, 1, {10, 11}}, {2, 1, {10}},  {1, 1, {}},
      {4, 0, {}},           {4, 2, {}},       {5, 0x3, {10, 11, 12}},
  };
  for (const Case& c : kCases) {
    Start(c.level, c.flags);
    VN_TRACE_ERROR(10);
    VN_TRACE_WARNING(11);
    VN_TRACE_INFO(12);
    vnTrace::UnregisterProvider();
    EXPECT_EQ(Numbers(), c.written) << "level " << int{c.level} << " flags " << c.flags;
  }
}

TEST_F(TraceTest, ArgumentsAreEvaluatedOnlyForAWrittenStatement) {
  int evaluations = 0;
  auto counted = [&evaluations] { return ++evaluations; };
  VN_TRACE_ERROR(10, counted());  // not registered
  Start(3, 1);
  VN_TRACE_INFO(11, counted());  // level too high
  EXPECT_EQ(evaluations, 0);
  VN_TRACE_WARNING(12, counted());
  EXPECT_EQ(evaluations, 1);
  EXPECT_EQ(Numbers(), std::vector<uint16_t>{12});
}

TEST_F(TraceTest, EncodesEachArgumentKind) {
  enum Colour { kRed = 3 };
  const std::u16string wide = u"ab";
  const std::u16string_view unterminated = std::u16string_view(u"abcdef").substr(1, 2);
  const char16_t* nullText = nullptr;
  const char* nullNarrow = nullptr;
  Start(4, 1);
  VN_TRACE_INFO(10, nullText, u"", wide, unterminated, "\xC3\xA9", std::string(), nullNarrow);
  VN_TRACE_INFO(11, int32_t{-1}, static_cast<HRESULT>(0x80004005), true, kRed, uint16_t{7});

  const std::vector<winplat::TraceRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[0].provider == kControlGuid);
  EXPECT_TRUE(records[0].message == ThisUnit());
  const std::vector<Bytes> texts = {
      TraceTextBytes(u"NULL"), TraceTextBytes(u"<NULL>"), TraceTextBytes(u"ab"),
      TraceTextBytes(u"bc"),   TraceTextBytes(u"\u00E9"), TraceTextBytes(u"<NULL>"),
      TraceTextBytes(u"NULL")};
  EXPECT_EQ(records[0].arguments, texts);
  const std::vector<Bytes> numbers = {IntBytes(0xFFFFFFFF), IntBytes(0x80004005), IntBytes(1),
                                      IntBytes(3), IntBytes(7)};
  EXPECT_EQ(records[1].arguments, numbers);
}

TEST_F(TraceTest, ControlRequestsOtherThanEnableAndDisableChangeNothing) {
  Start(4, 1);
  EXPECT_EQ(winplat::SendTraceControl(kControlGuid, 7), 87u);
  EXPECT_TRUE(vnTrace::IsEnabled(vnTrace::kLevelInformation));
  EXPECT_EQ(winplat::SendTraceControl(kControlGuid, 5), 0u);
  EXPECT_FALSE(vnTrace::IsEnabled(vnTrace::kLevelError));
  EXPECT_EQ(winplat::SendTraceControl(kControlGuid, 4), 0u);
  EXPECT_TRUE(vnTrace::IsEnabled(vnTrace::kLevelInformation));
}

TEST_F(TraceTest, NothingIsWrittenAfterUnregistration) {
  Start(4, 1);
  vnTrace::UnregisterProvider();
  EXPECT_FALSE(vnTrace::IsEnabled(vnTrace::kLevelError));
  VN_TRACE_ERROR(10);
  EXPECT_TRUE(Records().empty());
}

// The record adds the kind and the exception's own name and message to the place it is
// given, and traces them as one text beside the name.
TEST_F(TraceTest, ACaughtAllocationFailureIsRecordedAndTracedAsStatement12) {
  Start(2, 1);
  vnLib::CExceptionInfo record;
  ReportException(record, std::bad_alloc(), u"..\\..\\Include\\qtSettingsHelper", 532);
  EXPECT_EQ(record.GetExceptionType(), 19u);
  EXPECT_EQ(std::u16string(record.GetName()), u"std::bad_alloc");
  EXPECT_EQ(std::u16string(record.GetMessage()), u"std::bad_alloc");
  const std::u16string text =
      u"std::bad_alloc (19): std::bad_alloc at ..\\..\\Include\\qtSettingsHelper(532)";
  EXPECT_EQ(std::u16string(record.GetText()), text);

  const std::vector<winplat::TraceRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].message == kErrorReportUnit);
  EXPECT_EQ(records[0].number, 12);
  EXPECT_EQ(records[0].arguments,
            (std::vector<Bytes>{TraceTextBytes(u"std::bad_alloc"), TraceTextBytes(text)}));
}

}  // namespace

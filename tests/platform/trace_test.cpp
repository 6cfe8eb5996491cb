#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine_root.h"
#include "trace_capture.h"
#include "winplat/trace_control.h"
#include "winplat/winplat.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr GUID kControl = {0x4FE3F2A4, 0x9FC2, 0x46FF, {0x81, 0x9D, 0xA5, 0xEE, 0x77, 0x55, 0x24, 0x7A}};
constexpr GUID kUnit = {0x0A0B0C0D, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

// A provider as a module keeps one: the control callback stores what the controller
// enabled, and a statement is written only when flag bit 0 is set and the level reaches
// the statement's.
struct Provider {
  TRACEHANDLE registration = 0;
  TRACEHANDLE logger = 0;
  uint8_t level = 0;
  ULONG flags = 0;
  std::vector<uint32_t> requests;

  static ULONG Control(WMIDPREQUESTCODE request, void* context, ULONG*, void* buffer) {
    auto* self = static_cast<Provider*>(context);
    self->requests.push_back(request);
    if (request == WMI_ENABLE_EVENTS) {
      self->logger = GetTraceLoggerHandle(buffer);
      self->level = GetTraceEnableLevel(self->logger);
      self->flags = GetTraceEnableFlags(self->logger);
      return ERROR_SUCCESS;
    }
    if (request == WMI_DISABLE_EVENTS) {
      self->logger = 0;
      self->level = 0;
      self->flags = 0;
      return ERROR_SUCCESS;
    }
    return ERROR_INVALID_PARAMETER;
  }

  ULONG Register() {
    TRACE_GUID_REGISTRATION guids{&kControl, nullptr};
    return RegisterTraceGuidsW(&Control, this, &kControl, 1, &guids, nullptr, nullptr,
                               &registration);
  }

  ~Provider() {
    if (registration) UnregisterTraceGuids(registration);
  }

  void Statement(uint8_t statementLevel, uint16_t number) const {
    if (!registration || (flags & 1) == 0 || level < statementLevel) return;
    const uint32_t value = statementLevel;
    TraceMessage(logger, 0x2B, &kUnit, number, &value, sizeof(value), nullptr);
  }
};

class TraceTest : public vntest::MachineRootTest {
 protected:
  ~TraceTest() override { winplat::DisableAllTraceProviders(); }

  std::filesystem::path sink() const { return machineRoot() / "trace.log"; }

  std::vector<winplat::TraceRecord> Records() const { return vntest::ReadTraceRecords(sink()); }

  std::vector<uint16_t> Numbers() const { return vntest::ReadTraceNumbers(sink()); }
};

TEST_F(TraceTest, StatementsReachTheSinkByLevelAndFlagBitZero) {
  struct Case {
    uint8_t level;
    uint32_t flags;
    std::vector<uint16_t> written;  // statements 12, 13, 14 have levels 2, 3, 4
  };
  const Case cases[] = {
      {3, 1, {12, 13}},
      {4, 0xFFFF, {12, 13, 14}},
      {4, 0, {}},
      {4, 2, {}},
      {1, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << int(c.level) << " flags " << c.flags);
    std::filesystem::remove(sink());
    Provider provider;
    ASSERT_EQ(provider.Register(), ERROR_SUCCESS);
    ASSERT_EQ(winplat::EnableTraceProvider(kControl, c.level, c.flags, sink()), ERROR_SUCCESS);
    EXPECT_EQ(provider.level, c.level);
    EXPECT_EQ(provider.flags, c.flags);
    provider.Statement(2, 12);
    provider.Statement(3, 13);
    provider.Statement(4, 14);
    EXPECT_EQ(Numbers(), c.written);
    winplat::DisableTraceProvider(kControl);
  }
}

TEST_F(TraceTest, EnableBeforeRegistrationAppliesAtRegistration) {
  ASSERT_EQ(winplat::EnableTraceProvider(kControl, 4, 1, sink()), ERROR_SUCCESS);
  Provider provider;
  ASSERT_EQ(provider.Register(), ERROR_SUCCESS);
  EXPECT_EQ(provider.requests, (std::vector<uint32_t>{WMI_ENABLE_EVENTS}));
  EXPECT_EQ(provider.level, 4);
  provider.Statement(4, 10);
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0].provider, kControl);
  EXPECT_EQ(Records()[0].message, kUnit);

  // Disabling calls back with request 5; the old logger writes nothing any more.
  const TRACEHANDLE logger = provider.logger;
  ASSERT_EQ(winplat::DisableTraceProvider(kControl), ERROR_SUCCESS);
  EXPECT_EQ(provider.requests, (std::vector<uint32_t>{WMI_ENABLE_EVENTS, WMI_DISABLE_EVENTS}));
  const uint32_t value = 1;
  EXPECT_EQ(TraceMessage(logger, 0x2B, &kUnit, 11, &value, sizeof(value), nullptr),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(Records().size(), 1u);
  EXPECT_EQ(winplat::SendTraceControl(kControl, 2), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(provider.requests.back(), 2u);
}

TEST_F(TraceTest, EnablingEveryProviderReachesPresentAndLaterOnes) {
  Provider early;
  ASSERT_EQ(early.Register(), ERROR_SUCCESS);
  ASSERT_EQ(winplat::EnableAllTraceProviders(3, 1, sink()), ERROR_SUCCESS);
  Provider late;
  ASSERT_EQ(late.Register(), ERROR_SUCCESS);
  EXPECT_EQ(early.level, 3);
  EXPECT_EQ(late.level, 3);
  winplat::DisableAllTraceProviders();
  EXPECT_EQ(early.flags, 0u);
  EXPECT_EQ(late.flags, 0u);
}

TEST_F(TraceTest, ArgumentsReachTheSinkAsTheirBytes) {
  Provider provider;
  ASSERT_EQ(provider.Register(), ERROR_SUCCESS);
  ASSERT_EQ(winplat::EnableTraceProvider(kControl, 4, 1, sink()), ERROR_SUCCESS);
  const std::u16string path = u"C:\\Programme\\Gr\u00fc\u00dfe \"x\"\n";
  const std::u16string null = u"NULL";
  const uint32_t failure = 0x80004005;
  TraceMessage(provider.logger, 0x2B, &kUnit, 20, path.c_str(), (path.size() + 1) * 2, &failure,
               sizeof(failure), null.c_str(), (null.size() + 1) * 2, nullptr);

  const auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  const auto* pathBytes = reinterpret_cast<const uint8_t*>(path.c_str());
  ASSERT_EQ(records[0].arguments.size(), 3u);
  EXPECT_EQ(records[0].arguments[0], Bytes(pathBytes, pathBytes + (path.size() + 1) * 2));
  EXPECT_EQ(records[0].arguments[1], (Bytes{0x05, 0x40, 0x00, 0x80}));
  EXPECT_EQ(records[0].arguments[2], Bytes({'N', 0, 'U', 0, 'L', 0, 'L', 0, 0, 0}));
  EXPECT_EQ(records[0].number, 20);
  EXPECT_EQ(records[0].processId, GetCurrentProcessId());
  EXPECT_EQ(records[0].threadId, GetCurrentThreadId());
}

TEST_F(TraceTest, EveryArgumentTokenReadsBackToItsBytes) {
  const struct {
    Bytes bytes;
    std::string token;
  } cases[] = {
      {{42, 0, 0, 0}, "42"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "0xFFFFFFFF"},
      {{'A', 0, 0, 0}, "65"},  // a one-character string and an integer share their bytes
      {{0, 0}, "\"\""},
      {{'a', 0, '\\', 0, 0x00, 0xD8, 0, 0}, "\"a\\\\\\uD800\""},  // unpaired surrogate
      {{0x3D, 0xD8, 0x00, 0xDE, 0, 0}, "\"\xF0\x9F\x98\x80\""},  // a pair is one character
      {{'a', 0, 0, 0, 'b', 0, 0, 0}, "hex:6100000062000000"},
      {{1, 2, 3}, "hex:010203"},
      {{}, "hex:"},
  };
  winplat::TraceRecord record;
  record.time = "2025-01-31T12:00:00.000001Z";
  record.processId = 1;
  record.threadId = 2;
  record.provider = kControl;
  record.message = kUnit;
  record.number = 65535;
  for (const auto& c : cases) {
    EXPECT_EQ(winplat::FormatTraceArgument(c.bytes), c.token);
    record.arguments.push_back(c.bytes);
  }
  winplat::TraceRecord parsed;
  ASSERT_TRUE(winplat::ParseTraceLine(winplat::FormatTraceLine(record), &parsed));
  EXPECT_EQ(parsed.arguments, record.arguments);
  EXPECT_EQ(parsed.time, record.time);
  EXPECT_EQ(parsed.number, record.number);
  EXPECT_FALSE(winplat::ParseTraceLine("2025 pid=1 tid=2 number=3", &parsed));
}

TEST_F(TraceTest, TraceSettingIsLevelFlagsAndAnOptionalFile) {
  const struct {
    const char* text;
    bool valid;
    int level;
    uint32_t flags;
    const char* file;
  } cases[] = {
      {"3:1", true, 3, 1, ""},
      {"4:0x0000FFFF:/tmp/vn:trace.log", true, 4, 0xFFFF, "/tmp/vn:trace.log"},
      {"2:1:", true, 2, 1, ""},
      {"256:1", false, 0, 0, ""},
      {"3", false, 0, 0, ""},
      {"x:1", false, 0, 0, ""},
      {"3:-1", false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    winplat::TraceSetting setting;
    ASSERT_EQ(winplat::ParseTraceSetting(c.text, &setting), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(setting.level, c.level);
    EXPECT_EQ(setting.flags, c.flags);
    EXPECT_EQ(setting.sinkFile, std::filesystem::path(c.file));
  }
}

}  // namespace

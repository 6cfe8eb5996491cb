// Shared pieces of the tests that load the framework stand-ins: a machine-root fixture with the core module bound, the settings service
// switched on for a scope, trusting a module file, and reading the statements one source
// unit of the module's code traced. Header only: a test binary that uses it links
// frame_base and vnvrtrst_list. Use from the test's main thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bin_folder.h"
#include "core_module.h"
#include "frame/trace_provider.h"
#include "framework/vnVrTrst/trust_list.h"
#include "machine_root.h"
#include "trace_capture.h"
#include "vnLib/SyncObjects.h"
#include "winplat/guid.h"
#include "winplat/machine.h"
#include "winplat/text.h"
#include "winplat/trace_control.h"

namespace vntest {

inline std::u16string Wide(const std::filesystem::path& path) {
  return winplat::Utf8ToWide(path.string());
}

// A fresh machine root with the core module bound.
class CoreBoundTest : public MachineRootTest {
 protected:
  void SetUp() override { ASSERT_TRUE(BindCoreModule()); }
};

// While it lives, the settings service runs (the named mutex "vnSetMgr_Running" exists).
class ScopedSettingsService {
 public:
  ScopedSettingsService() { running_.Create(nullptr, u"vnSetMgr_Running"); }

 private:
  vnLib::CMutex running_;
};

// Puts the module file on the machine root's trust list.
inline void Trust(const std::filesystem::path& module) {
  ASSERT_TRUE(vnvrtrst::TrustFile(module)) << module;
}

// While it lives, the module's trace provider is registered and enabled at every level
// into a fresh sink under the machine root.
class ScopedTraceSink {
 public:
  ScopedTraceSink() : sink_(winplat::MachinePath("trace.log")) {
    std::error_code ignored;
    std::filesystem::remove(sink_, ignored);
    winplat::EnableTraceProvider(kControlGuid, 4, 1, sink_);
    vnTrace::RegisterProvider();
  }
  ~ScopedTraceSink() {
    vnTrace::UnregisterProvider();
    winplat::DisableTraceProvider(kControlGuid);
  }
  ScopedTraceSink(const ScopedTraceSink&) = delete;
  ScopedTraceSink& operator=(const ScopedTraceSink&) = delete;

  // The numbers of the statements of `unit` written so far, in order.
  std::vector<uint16_t> Numbers(const GUID& unit) const {
    std::vector<uint16_t> numbers;
    for (const winplat::TraceRecord& record : Records(unit)) numbers.push_back(record.number);
    return numbers;
  }

  // The statements of `unit` written so far, in order.
  std::vector<winplat::TraceRecord> Records(const GUID& unit) const {
    std::vector<winplat::TraceRecord> records;
    for (winplat::TraceRecord& record : ReadTraceRecords(sink_)) {
      if (record.message == unit) records.push_back(std::move(record));
    }
    return records;
  }

  // True once a statement `number` of `unit` is written. Looks at the sink's bytes only,
  // so another thread may be tracing meanwhile; any thread may call.
  bool Written(const GUID& unit, uint16_t number) const {
    std::ifstream file(sink_, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const std::string statement = " message=" +
                                  winplat::WideToUtf8(winplat::GuidToString(unit)) +
                                  " number=" + std::to_string(number);
    for (size_t at = text.find(statement); at != std::string::npos;
         at = text.find(statement, at + 1)) {
      const size_t end = at + statement.size();
      if (end < text.size() && (text[end] == ' ' || text[end] == '\n')) return true;
    }
    return false;
  }

 private:
  // {4FE3F2A4-9FC2-46FF-819D-A5EE7755247A}, the module's control GUID.
  static constexpr GUID kControlGuid = {
      0x4FE3F2A4, 0x9FC2, 0x46FF, {0x81, 0x9D, 0xA5, 0xEE, 0x77, 0x55, 0x24, 0x7A}};

  std::filesystem::path sink_;
};

}  // namespace vntest

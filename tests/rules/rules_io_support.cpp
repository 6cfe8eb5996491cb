/*
 * Makes configurations, captures trace statements and moves whole files for the rules tests. A
 * capture sends the provider's output to a sink file while it lives, and each query reads that
 * file anew, so statements written between two calls show up in the second. Failures are reported
 * to the running test, and the helpers that return a value carry on after one.
 */
#include "rules_io_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "frame/trace_provider.h"
#include "rules/io/memory_file.h"
#include "rules/io/record_encoding.h"
#include "trace_capture.h"
#include "winplat/text.h"

namespace rules::testing {
namespace {

// {4FE3F2A4-9FC2-46FF-819D-A5EE7755247A}, the module's trace provider.
constexpr GUID kControlGuid = {
    0x4FE3F2A4, 0x9FC2, 0x46FF, {0x81, 0x9D, 0xA5, 0xEE, 0x77, 0x55, 0x24, 0x7A}};

// A UTF-16LE argument ended by its zero as UTF-8; "" for any other argument.
std::string TextOf(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0 || bytes[bytes.size() - 1] != 0 ||
      bytes[bytes.size() - 2] != 0) {
    return {};
  }
  std::u16string text;
  // The bound i + 2 leaves the terminator out: for the bytes 61 00 62 00 00 00, i takes 0 and 2
  // and the text is "ab".
  for (size_t i = 0; i + 2 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  }
  return winplat::WideToUtf8(text);
}

}  // namespace

ConfigurationPtr NewConfiguration() {
  Configuration* configuration = nullptr;
  // The ASSERT macros return without a value, so a function with a result has to use EXPECT. If
  // the pointer stays null, unique_ptr does not run its deleter on it.
  EXPECT_EQ(CreateConfiguration(&configuration), S_OK);
  return ConfigurationPtr(configuration);
}

TraceCapture::TraceCapture(const std::filesystem::path& sinkFile, uint8_t level)
    : sinkFile_(sinkFile) {
  // The level and the sink are set before the provider registers, and the destructor undoes the
  // two steps in reverse order.
  EXPECT_EQ(winplat::EnableTraceProvider(kControlGuid, level, 1, sinkFile_), 0u);
  vnTrace::RegisterProvider();
}

TraceCapture::~TraceCapture() {
  vnTrace::UnregisterProvider();
  winplat::DisableTraceProvider(kControlGuid);
}

std::vector<winplat::TraceRecord> TraceCapture::Records() const {
  return vntest::ReadTraceRecords(sinkFile_);
}

std::vector<std::string> TraceCapture::FirstArguments() const {
  std::vector<std::string> texts;
  for (const winplat::TraceRecord& record : Records()) {
    // A record without arguments still adds an entry, which keeps index i here in step with record
    // i of Records().
    texts.push_back(record.arguments.empty() ? std::string() : TextOf(record.arguments[0]));
  }
  return texts;
}

bool TraceCapture::HasStatementNamed(const std::string& first) const {
  for (const std::string& text : FirstArguments()) {
    if (text == first) return true;
  }
  return false;
}

std::filesystem::path SampleDefinitions() { return VN_SAMPLE_DEFS_DIR; }

std::vector<std::string> RuleFilePaths(const std::filesystem::path& folder) {
  std::vector<std::string> paths;
  for (const char* name : {"Identifiers.xml", "Indicators.xml", "PopularSites.xml", "Resources.xml",
                           "SafeList.xml", "SearchServices.xml", "TrustedDomains.xml",
                           "WebHostingSites.xml", "Redirectors.xml", "URLAnalysis.xml"}) {
    paths.push_back((folder / name).string());
  }
  return paths;
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The buffer iterators take raw bytes and skip no white space, and a file that did not open
  // yields its end at once.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failure returns from this function alone; the calling test goes on with its next statement.
  ASSERT_TRUE(out.good()) << path;
}

std::vector<uint8_t> EncodedStream(const Configuration& configuration,
                                   const IndicatorsData& indicators) {
  MemoryFile file;
  EXPECT_TRUE(WriteRulesStream(configuration, indicators, file));
  return file.Buffer();
}

}  // namespace rules::testing

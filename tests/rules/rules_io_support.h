// Shared helpers of the rules input and output tests: an owning pointer to Configuration,
// a capture of the module's trace statements, the bundled sample definitions folder, and
// whole-file byte access. Use from the test's main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "rules/configuration.h"
#include "rules/indicators.h"
#include "winplat/trace_control.h"

namespace rules::testing {

struct ReleaseConfiguration {
  void operator()(Configuration* configuration) const { configuration->Release(); }
};
using ConfigurationPtr = std::unique_ptr<Configuration, ReleaseConfiguration>;

// A fresh Configuration holding one reference.
ConfigurationPtr NewConfiguration();

// Enables the module's trace provider at `level` into `sinkFile` for the capture's life.
class TraceCapture {
 public:
  TraceCapture(const std::filesystem::path& sinkFile, uint8_t level);
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // The statements written so far.
  std::vector<winplat::TraceRecord> Records() const;

  // True when a statement's first argument is the text `first`.
  bool HasStatementNamed(const std::string& first) const;

  // The first argument of every statement, as UTF-8 ("" when it is no text).
  std::vector<std::string> FirstArguments() const;

 private:
  std::filesystem::path sinkFile_;
};

// The sample definitions folder of the source tree.
std::filesystem::path SampleDefinitions();

// The ten rule files of `folder` in the order the compile reads them.
std::vector<std::string> RuleFilePaths(const std::filesystem::path& folder);

// The bytes of a file; empty when it cannot be read.
std::vector<uint8_t> FileBytes(const std::filesystem::path& path);

// Writes `bytes` as the whole file.
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The rules stream of the records.
std::vector<uint8_t> EncodedStream(const Configuration& configuration,
                                   const IndicatorsData& indicators);

}  // namespace rules::testing

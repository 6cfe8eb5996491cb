// Helpers of the rules benchmark programs: records owned for one run, and the rule files
// of a definitions folder in the order a compile reads them. Use from the benchmark's
// main thread.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "rules/configuration.h"

namespace bench {

struct ReleaseConfiguration {
  void operator()(rules::Configuration* configuration) const { configuration->Release(); }
};
using ConfigurationPtr = std::unique_ptr<rules::Configuration, ReleaseConfiguration>;

// A fresh Configuration; aborts the program when none can be made.
ConfigurationPtr NewConfiguration();

// The ten rule files of `folder`, in the order a compile reads them.
std::vector<std::string> RuleFilePaths(const std::filesystem::path& folder);

}  // namespace bench

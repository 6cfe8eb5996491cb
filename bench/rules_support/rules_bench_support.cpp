/*
 * Creates configurations whose owning pointer releases them, and lists rule file paths from a
 * fixed table of names.
 */
#include "rules_bench_support.h"

#include <cstdlib>

namespace bench {

ConfigurationPtr NewConfiguration() {
  rules::Configuration* configuration = nullptr;
  if (rules::CreateConfiguration(&configuration) != S_OK) std::abort();
  return ConfigurationPtr(configuration);
}

// Only joins names to the folder; a missing file comes to light when a caller opens it.
std::vector<std::string> RuleFilePaths(const std::filesystem::path& folder) {
  static const char* const kRuleFiles[] = {
      "Identifiers.xml",    "Indicators.xml",     "PopularSites.xml",    "Resources.xml",
      "SafeList.xml",       "SearchServices.xml", "TrustedDomains.xml",  "WebHostingSites.xml",
      "Redirectors.xml",    "URLAnalysis.xml"};
  std::vector<std::string> paths;
  for (const char* name : kRuleFiles) paths.push_back((folder / name).string());
  return paths;
}

}  // namespace bench

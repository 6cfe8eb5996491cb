#include "rules/io/location_lines.h"
#include "rules/io/rule_line.h"
#include "rules/io/rule_readers.h"
#include "rules/io/setting_lines.h"

namespace rules {

bool ReadRuleList(std::string_view text, Configuration& configuration, RuleFileKind kind,
                  ReadPacing pacing) {
  switch (kind) {
    case RuleFileKind::kResources:
      return ReadLinesWith(text, pacing, ResourcesLines(configuration.Resources));
    case RuleFileKind::kIdentifiers:
      return ReadLinesWith(text, pacing, IdentifierLines(configuration));
    case RuleFileKind::kPopularSites:
      return ReadLinesWith(text, pacing, LocationListLines(configuration.PopularSiteLocations));
    case RuleFileKind::kSafeList:
      return ReadLinesWith(text, pacing, SafeListLines(configuration));
    case RuleFileKind::kSearchServices:
      return ReadLinesWith(text, pacing, LocationListLines(configuration.SearchServiceLocations));
    case RuleFileKind::kWebHostingSites:
      return ReadLinesWith(text, pacing, LocationListLines(configuration.WebHostingLocations));
    case RuleFileKind::kRedirectors:
      return ReadLinesWith(text, pacing, RedirectorLines(configuration.ProxyPatterns));
    case RuleFileKind::kUrlAnalysis:
      return ReadLinesWith(text, pacing, UrlAnalysisLines(configuration));
    default:
      // Other kinds have readers of their own; an unknown file is read without effect.
      return ForEachRuleLine(text, pacing, [](const RuleLine&) { return true; });
  }
}

}  // namespace rules

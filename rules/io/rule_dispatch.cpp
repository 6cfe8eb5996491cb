#include "rules/io/rule_dispatch.h"

#include <array>

#include "rules/io/rule_files.h"
#include "rules/text_helpers.h"

namespace rules {
namespace {

struct KindName {
  RuleFileKind kind;
  std::string_view name;
};

// Lower-cased file names of the kinds, in the order the dispatchers try them.
constexpr std::array<KindName, 10> kKindNames = {{
    {RuleFileKind::kResources, "resources.xml"},
    {RuleFileKind::kIdentifiers, "identifiers.xml"},
    {RuleFileKind::kIndicators, "indicators.xml"},
    {RuleFileKind::kPopularSites, "popularsites.xml"},
    {RuleFileKind::kSafeList, "safelist.xml"},
    {RuleFileKind::kSearchServices, "searchservices.xml"},
    {RuleFileKind::kTrustedDomains, "trusteddomains.xml"},
    {RuleFileKind::kWebHostingSites, "webhostingsites.xml"},
    {RuleFileKind::kRedirectors, "redirectors.xml"},
    {RuleFileKind::kUrlAnalysis, "urlanalysis.xml"},
}};

}  // namespace

bool ReadRuleText(std::string_view text, RuleFileKind kind, Configuration& configuration,
                  IndicatorsData& indicators, ReadPacing pacing) {
  switch (kind) {
    case RuleFileKind::kIndicators:
      return ReadIndicators(text, indicators);
    case RuleFileKind::kTrustedDomains:
      return ReadTrustedDomains(text, configuration, pacing);
    default:
      return ReadRuleList(text, configuration, kind, pacing);
  }
}

RuleFileKind KindOfRuleFile(std::string_view path) {
  const size_t separator = path.find_last_of("/\\");
  const std::string name =
      ToLowerCopy(separator == std::string_view::npos ? path : path.substr(separator + 1));
  for (const KindName& known : kKindNames) {
    if (name == known.name) return known.kind;
  }
  return RuleFileKind::kUnknown;
}

RuleFileKind KindOfBundleName(std::string_view name) {
  const std::u16string lowered = ToLowerCopy(AnsiToWide(name));
  for (const KindName& known : kKindNames) {
    if (EndsWith(lowered, AnsiToWide(known.name))) return known.kind;
  }
  return RuleFileKind::kUnknown;
}

bool ReadRuleFiles(const std::vector<std::string>& paths, Configuration& configuration,
                   IndicatorsData& indicators, ReadPacing pacing) {
  for (const std::string& path : paths) {
    std::string text;
    if (!ReadWholeFile(path, text) ||
        !ReadRuleText(text, KindOfRuleFile(path), configuration, indicators, pacing)) {
      return false;
    }
  }
  return FinalizeRules(configuration, pacing.sleepMs);
}

bool ReadRuleBundle(const std::vector<BundleFile>& files, Configuration& configuration,
                    IndicatorsData& indicators, ReadPacing pacing) {
  if (files.empty()) return true;
  for (const BundleFile& file : files) {
    if (file.data.empty()) continue;
    const RuleFileKind kind = KindOfBundleName(file.name);
    if (kind == RuleFileKind::kUnknown ||
        !ReadRuleText(file.data, kind, configuration, indicators, pacing)) {
      return false;
    }
  }
  return FinalizeRules(configuration, pacing.sleepMs);
}

bool FinalizeRules(Configuration& configuration, int32_t pause) {
  for (NetLocations* locations :
       {&configuration.SafeListLocations, &configuration.SafeListExceptionLocations,
        &configuration.SearchServiceLocations, &configuration.IdentifierLocations,
        &configuration.PopularSiteLocations, &configuration.WebHostingLocations,
        &configuration.TrustedDomainLocations}) {
    if (!locations->Finalize(pause)) return false;
  }
  configuration.UrlAnalysis.Finalize(pause);
  return configuration.InitFastTagsSearching();
}

}  // namespace rules

// The readers of the ten rule files. Each reads one file's text line by line (see
// rule_line.h) into the rule records, adding to what they hold. Reader state lives for one
// call, so nothing of one file or compile carries into the next; the only process-wide
// state is the rule counts (rule_counts.h). One reading at a time per set of records.

#ifndef RULES_IO_RULE_READERS_H_
#define RULES_IO_RULE_READERS_H_

#include <string_view>

#include "rules/configuration.h"
#include "rules/indicators.h"
#include "rules/io/throttle.h"

namespace rules {

// The kind of a rule file, which selects its reader and the records it fills.
enum class RuleFileKind {
  kUnknown = -1,
  kResources = 0,
  kIdentifiers = 1,
  kIndicators = 2,
  kPopularSites = 3,
  kSafeList = 4,
  kSearchServices = 5,
  kTrustedDomains = 6,
  kWebHostingSites = 7,
  kRedirectors = 8,
  kUrlAnalysis = 9,
};

// Reads a list file of any kind but Indicators and TrustedDomains (an unknown kind reads
// without effect). False, with an error trace from the index, when a name does not fit it.
bool ReadRuleList(std::string_view text, Configuration& configuration, RuleFileKind kind,
                  ReadPacing pacing);

// Reads Indicators.xml into `indicators`; unthrottled.
bool ReadIndicators(std::string_view text, IndicatorsData& indicators);

// Reads TrustedDomains.xml. False when a name does not fit the index.
bool ReadTrustedDomains(std::string_view text, Configuration& configuration, ReadPacing pacing);

}  // namespace rules

#endif  // RULES_IO_RULE_READERS_H_

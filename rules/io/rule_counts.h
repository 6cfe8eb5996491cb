// The process-wide rule counts: how many URL and host-name rules the Identifiers reader
// met since the counts were last set. The package manager sets and reads them around a
// compile. Any thread may call; the counts themselves are only meaningful while one
// compile runs at a time.

#ifndef RULES_IO_RULE_COUNTS_H_
#define RULES_IO_RULE_COUNTS_H_

#include <cstdint>

namespace rules {

struct RuleCounts {
  uint32_t urlRules = 0;
  uint32_t hostnameRules = 0;
};

// The counts as they stand.
RuleCounts GetRuleCounts();

// Replaces the counts.
void SetRuleCounts(RuleCounts counts);

// Adds one URL rule or one host-name rule.
void CountUrlRule();
void CountHostnameRule();

}  // namespace rules

#endif  // RULES_IO_RULE_COUNTS_H_

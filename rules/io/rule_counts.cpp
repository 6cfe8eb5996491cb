#include "rules/io/rule_counts.h"

#include <atomic>

namespace rules {
namespace {

std::atomic<uint32_t> g_urlRules{0};
std::atomic<uint32_t> g_hostnameRules{0};

}  // namespace

RuleCounts GetRuleCounts() { return {g_urlRules.load(), g_hostnameRules.load()}; }

void SetRuleCounts(RuleCounts counts) {
  g_urlRules = counts.urlRules;
  g_hostnameRules = counts.hostnameRules;
}

void CountUrlRule() { ++g_urlRules; }

void CountHostnameRule() { ++g_hostnameRules; }

}  // namespace rules

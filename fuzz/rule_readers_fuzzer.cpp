// The ten rule-file readers: the first byte chooses the kind of file, the rest is its text;
// the records read are then indexed as a compile does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rule_records.h"
#include "rules/io/rule_dispatch.h"
#include "rules/io/rule_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto kind = static_cast<rules::RuleFileKind>(data[0] % 10);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz::RuleRecords records;
  if (rules::ReadRuleText(text, kind, records.Records(), records.indicators, rules::ReadPacing{})) {
    rules::FinalizeRules(records.Records(), -1);
  }
  return 0;
}

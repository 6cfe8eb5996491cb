// The two dispatchers that feed the rule readers: one for the rule files of a definitions
// folder (the compile), one for the rule files carried in a bundle (a package load). Each
// picks the reader by the file's name, reads every file, then indexes the result. One
// dispatch at a time per set of records.

#ifndef RULES_IO_RULE_DISPATCH_H_
#define RULES_IO_RULE_DISPATCH_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules/configuration.h"
#include "rules/indicators.h"
#include "rules/io/rule_readers.h"
#include "rules/io/throttle.h"

namespace rules {

// A rule file carried in a bundle: its name as the bundle states it, and its contents.
struct BundleFile {
  std::string name;
  std::string data;
};

// The kind of a definitions-folder file, by its file name alone (any case); unknown for
// any other name, whatever folder holds it.
RuleFileKind KindOfRuleFile(std::string_view path);

// The kind of a bundle entry, by the ending of its name (any case).
RuleFileKind KindOfBundleName(std::string_view name);

// Reads one rule file's text with the reader of its kind, without finalizing.
bool ReadRuleText(std::string_view text, RuleFileKind kind, Configuration& configuration,
                  IndicatorsData& indicators, ReadPacing pacing);

// Reads the files at `paths` (UTF-8) in order, then finalizes the records. False at once
// when a file cannot be read or a reader fails; nothing is finalized then.
bool ReadRuleFiles(const std::vector<std::string>& paths, Configuration& configuration,
                   IndicatorsData& indicators, ReadPacing pacing);

// Reads the bundle's files in order (skipping those without data), then finalizes the
// records. No files: true, nothing read or finalized. False at once for a name of no known
// rule file or a reader that fails.
bool ReadRuleBundle(const std::vector<BundleFile>& files, Configuration& configuration,
                    IndicatorsData& indicators, ReadPacing pacing);

// Sorts and flattens the seven location indexes, builds the URL-analysis table and the
// tag searches, pausing `pause` ms between phases (none when negative).
bool FinalizeRules(Configuration& configuration, int32_t pause);

}  // namespace rules

#endif  // RULES_IO_RULE_DISPATCH_H_

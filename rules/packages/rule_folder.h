// The checks that a compile or a package build runs on its arguments before it touches
// anything on disk: an input folder that exists and holds the ten rule files, an output
// file name and an output folder. Each failure is stated in the words the caller shows.
// Any thread may call.

#ifndef RULES_PACKAGES_RULE_FOLDER_H_
#define RULES_PACKAGES_RULE_FOLDER_H_

#include <array>
#include <string>
#include <vector>

namespace rules {

// The ten rule files of a definitions folder, in the order they are read.
inline constexpr std::array<const char*, 10> kRuleFileNames = {
    "Identifiers.xml", "Indicators.xml",     "PopularSites.xml",   "Resources.xml",
    "SafeList.xml",    "SearchServices.xml", "TrustedDomains.xml", "WebHostingSites.xml",
    "Redirectors.xml", "URLAnalysis.xml"};

// What the checks found.
struct RuleFolder {
  // The rule files' full paths (UTF-8), in the order of kRuleFileNames.
  std::vector<std::string> files;
  // The output folder, ending with '/'.
  std::u16string outputFolder;
};

// Checks the arguments of a compile or package build: the input folder ("." is the
// current folder), the output file name and the output folder, then looks for each rule
// file in the input folder. On failure `errorText` receives the reason, as "Missing file
// Identifiers.xml", and the result is false.
bool CheckRuleFolder(const char16_t* inputFolder, const char16_t* outputFolder,
                     const char16_t* outputName, std::u16string& errorText, RuleFolder& found);

}  // namespace rules

#endif  // RULES_PACKAGES_RULE_FOLDER_H_

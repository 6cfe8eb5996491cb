#include "rules/io/setting_lines.h"

#include "rules/io/rule_numbers.h"
#include "rules/text_helpers.h"

namespace rules {

bool ResourcesLines::OnLine(const RuleLine& line) {
  const std::string_view tag = line.tag;
  if (tag == "<Server>") {
    resources_.Server = AnsiToWide(line.value);
  } else if (tag == "<ConfigFile>") {
    resources_.ConfigFile = AnsiToWide(line.value);
  } else if (tag == "<DownloadFrequency>") {
    resources_.DownloadFrequency = DecimalInteger(line.value);
  } else if (tag == "<RegistrationURL>") {
    resources_.RegistrationURL = AnsiToWide(line.value);
  } else if (tag == "<RegistrationFrequency>") {
    resources_.RegistrationFrequency = DecimalInteger(line.value);
  } else if (tag == "<Group>") {
    resources_.Group = AnsiToWide(line.value);
  } else if (tag == "<Upgrade>") {
    inUpgrade_ = true;
    resources_.Upgrade = AnsiToWide(line.text);
  } else if (tag == "</Upgrade>") {
    resources_.Upgrade += AnsiToWide(line.text);
    inUpgrade_ = false;
  } else if (tag == "<QTAEBrands>") {
    SplitAt(AnsiToWide(line.value), resources_.QTAEBrands, u',');
  } else if (tag == "<QTAEBrandIDs>") {
    SplitAt(AnsiToWide(line.value), resources_.QTAEBrandIDs, u',');
  } else if (inUpgrade_) {
    resources_.Upgrade += AnsiToWide(line.text);
  }
  return true;
}

bool RedirectorLines::OnLine(const RuleLine& line) {
  const std::string_view tag = line.tag;
  if (tag == "<ProxyPattern>") {
    current_ = ProxyPattern();
  } else if (tag == "<StartsWith>") {
    current_.StartsWith = AnsiToWide(line.value);
  } else if (tag == "<UrlIsValueOfKey>") {
    current_.UrlIsValueOfKey = AnsiToWide(line.value);
  } else if (tag == "<SkipNumericOptions>") {
    current_.SkipNumericOptions = true;
  } else if (tag == "<CompleteScheme>") {
    current_.CompleteScheme = true;
  } else if (tag == "</ProxyPattern>") {
    patterns_.push_back(current_);
  }
  return true;
}

bool UrlAnalysisLines::OnLine(const RuleLine& line) {
  const std::string_view tag = line.tag;
  if (tag == "<k>") {
    key_ = AnsiToWide(line.value);
  } else if (tag == "<p>") {
    const float weight = DecimalReal(line.value);
    configuration_.UrlAnalysisWeights[key_] = weight;
    configuration_.UrlAnalysis.AddWeight(key_, weight);
  } else if (tag == "<w>") {
    std::u16string word = AnsiToWide(line.value);
    configuration_.UrlAnalysisWords.push_back(word);
    configuration_.UrlAnalysis.Words.push_back(std::move(word));
  }
  return true;
}

}  // namespace rules

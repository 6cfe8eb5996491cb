// The line handlers of the setting lists: Resources.xml (service settings and the raw
// upgrade block), Redirectors.xml (redirector pattern blocks) and URLAnalysis.xml (keys
// with weights, and words). Each handler lives for one reading of one file, so an
// unclosed block or a weight before any key never reaches the next file; one thread at
// a time.

#ifndef RULES_IO_SETTING_LINES_H_
#define RULES_IO_SETTING_LINES_H_

#include <string>
#include <vector>

#include "rules/configuration.h"
#include "rules/io/rule_line.h"
#include "rules/proxy_pattern.h"
#include "rules/resources.h"

namespace rules {

class ResourcesLines {
 public:
  explicit ResourcesLines(Resources& resources) : resources_(resources) {}

  bool OnLine(const RuleLine& line);

 private:
  Resources& resources_;
  bool inUpgrade_ = false;
};

class RedirectorLines {
 public:
  explicit RedirectorLines(std::vector<ProxyPattern>& patterns) : patterns_(patterns) {}

  bool OnLine(const RuleLine& line);

 private:
  std::vector<ProxyPattern>& patterns_;
  ProxyPattern current_;
};

class UrlAnalysisLines {
 public:
  explicit UrlAnalysisLines(Configuration& configuration) : configuration_(configuration) {}

  bool OnLine(const RuleLine& line);

 private:
  Configuration& configuration_;
  std::u16string key_;
};

}  // namespace rules

#endif  // RULES_IO_SETTING_LINES_H_

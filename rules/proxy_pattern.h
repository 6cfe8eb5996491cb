// ProxyPattern, one redirector pattern block of Redirectors.xml. A plain value; one
// thread at a time.

#ifndef RULES_PROXY_PATTERN_H_
#define RULES_PROXY_PATTERN_H_

#include <string>

namespace rules {

struct ProxyPattern {
  std::u16string StartsWith;
  std::u16string UrlIsValueOfKey;
  // Set when the block holds the tag at all, whatever its value.
  bool SkipNumericOptions = false;
  bool CompleteScheme = false;
};

}  // namespace rules

#endif  // RULES_PROXY_PATTERN_H_

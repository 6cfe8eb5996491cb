// A seeded source of the names, numbers and words that fill generated rule files. The
// same seed gives the same sequence on every machine (its own xorshift generator, no
// standard distribution). One source belongs to one thread.

#ifndef TOOLS_RULESGEN_NAME_SOURCE_H_
#define TOOLS_RULESGEN_NAME_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace rulesgen {

class NameSource {
 public:
  explicit NameSource(uint64_t seed);

  // A number below `bound` (0 for a bound of 0).
  size_t Below(size_t bound);

  // True with the given chance in percent.
  bool Chance(unsigned percent);

  // A lower-case label of 3 to 12 letters.
  std::string Label();

  // A registrable domain name, distinct for each distinct `serial`.
  std::string DomainName(size_t serial);

  // A host name below `domain`.
  std::string HostIn(const std::string& domain);

  // A name holding '*': a leading "*.", a star inside a label, or a numeric pattern.
  std::string WildcardName(const std::string& domain);

  // An "address/mask" network text.
  std::string Network();

  // A URL on `host` with a path and, sometimes, a query.
  std::string Url(const std::string& host);

  // A decimal weight with up to three decimals, from -1 to 4.
  std::string WeightText();

 private:
  uint64_t Next();

  uint64_t state_;
};

}  // namespace rulesgen

#endif  // TOOLS_RULESGEN_NAME_SOURCE_H_

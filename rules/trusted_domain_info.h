// TrustedDomainInfo, the record of one trusted-domain block of TrustedDomains.xml, and
// IPRange, an address range of a network. Plain values; one thread at a time.

#ifndef RULES_TRUSTED_DOMAIN_INFO_H_
#define RULES_TRUSTED_DOMAIN_INFO_H_

#include <cstdint>
#include <string>
#include <vector>

namespace rules {

struct IPRange {
  // First and last address, first octet in the top byte.
  uint32_t Start = 0;
  uint32_t End = 0;
};

struct TrustedDomainInfo {
  bool NT = false;
  std::u16string CN;
  // Tag lists: UT, TT and CT feed the tag searches; each DT item is also a domain entry.
  std::vector<std::u16string> UT;
  std::vector<std::u16string> TT;
  std::vector<std::u16string> DT;
  std::vector<std::u16string> CT;
  // Networks that SafeList.xml lists under this domain.
  std::vector<IPRange> IPRanges;
};

}  // namespace rules

#endif  // RULES_TRUSTED_DOMAIN_INFO_H_

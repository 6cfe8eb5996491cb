// FastTagSearch, a list of lower-cased tag texts sorted for searching, each pointing at
// the trusted domain it came from. Filled from the trusted domains' tag lists. A plain
// value; one thread at a time.

#ifndef RULES_FAST_TAG_SEARCH_H_
#define RULES_FAST_TAG_SEARCH_H_

#include <cstdint>
#include <string>
#include <vector>

#include "rules/indexed_list.h"

namespace rules {

struct FastTag {
  // The index of a tag whose domain has an empty name.
  static constexpr uint16_t kNoDomain = 0xFFFF;

  std::u16string Text;
  uint16_t DomainIndex = kNoDomain;
};

class FastTagSearch {
 public:
  // Appends the tag `item`, lower-cased, of the domain `domainName`, which joins `Domains`
  // when it is new. False, nothing added, when the domain would need the index 0xFFFF or
  // more, which the index cannot tell apart from "no domain".
  bool AddTag(const std::u16string& domainName, const std::u16string& item);

  // Sorts `Tags` by text, code unit by code unit.
  void SortTags();

  std::vector<FastTag> Tags;
  IndexedList<std::u16string> Domains;
};

}  // namespace rules

#endif  // RULES_FAST_TAG_SEARCH_H_

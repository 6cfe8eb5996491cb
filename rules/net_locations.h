// NetLocations, the location index of one rule list: the entries as read, hash arrays of
// URLs, exact host names and domain names, and label tries of names with '*', flattened
// into the word tables that other components of the product search. A plain value; one
// thread at a time fills and finalizes it.

#ifndef RULES_NET_LOCATIONS_H_
#define RULES_NET_LOCATIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/indexed_list.h"
#include "rules/location_entry.h"
#include "rules/location_entry_list.h"
#include "rules/pattern_trie.h"

namespace rules {

class NetLocations {
 public:
  // The longest name, in bytes, that the index takes.
  static constexpr size_t kMaxNameLength = HashLocation::kLengthLimit - 1;

  NetLocations();

  // Keeps a copy of the entry and indexes its name by kind (networks are only kept).
  // False, with an error trace, when the name, its group or one of its labels does not
  // fit the index; the entry is then kept but not indexed.
  [[nodiscard]] bool AddLocation(const LocationEntry& entry);

  // Indexes a URL.
  [[nodiscard]] bool AddHashLocation(const std::u16string& name, const std::u16string& group);

  // Indexes a domain name (matching it and its subdomains); a leading "*." is dropped.
  [[nodiscard]] bool AddDomainName(const std::u16string& name, const std::u16string& group);

  // Indexes an exact host name; one with a leading "*." is indexed as a domain instead.
  [[nodiscard]] bool AddHostName(const std::u16string& name, const std::u16string& group);

  // Indexes a name into the host (exact) or domain arrays and tries.
  [[nodiscard]] bool AddName(const std::u16string& name, const std::u16string& group, bool exact);

  // The position of the group in `Groups`, appended when new; none when it would not fit
  // the 16 bits of an index.
  std::optional<uint32_t> GetGroupIndex(const std::u16string& group);

  // The position of the label in `LabelPatterns`, appended when new; none when it would
  // not fit the 11 bits of a pattern index.
  std::optional<uint32_t> GetLabelPatternIndex(const std::string& label);

  // Sorts the arrays and flattens the tries, pausing `pause` ms between the phases (none
  // when negative). False, with an error trace, when a trie does not fit its table.
  [[nodiscard]] bool Finalize(int32_t pause);

  LocationEntryList Entries;
  std::vector<HashLocation> UrlLocations;
  std::vector<HashLocation> HostLocations;
  std::vector<HashLocation> DomainLocations;
  std::vector<uint32_t> HostPatternTable;
  std::vector<uint32_t> DomainPatternTable;
  PatternTrie HostPatternTrie;
  PatternTrie DomainPatternTrie;
  IndexedList<std::u16string> Groups;
  // Labels with '*'; element 0 is "*" itself.
  IndexedList<std::string> LabelPatterns;

 private:
  // The Info bits of a group (0 without one); none when its index would not fit.
  std::optional<uint32_t> GroupBits(const std::u16string& group);

  // True when the pattern index names a label with more than one '*'.
  bool IsMultiStar(uint32_t patternIndex) const;
};

}  // namespace rules

#endif  // RULES_NET_LOCATIONS_H_

// The line handlers of the location lists: Identifiers.xml (entries with their TD
// groups), SafeList.xml (trusted-domain blocks and the exceptions block) and the plain
// lists (PopularSites, SearchServices, WebHostingSites). Each handler lives for one
// reading of one file, so no state leaks into the next; one thread at a time.

#ifndef RULES_IO_LOCATION_LINES_H_
#define RULES_IO_LOCATION_LINES_H_

#include <cstddef>
#include <optional>
#include <string>

#include "rules/configuration.h"
#include "rules/io/rule_line.h"
#include "rules/location_entry.h"
#include "rules/net_locations.h"

namespace rules {

// The location entry a "<URL>", "<Domain>", "<Hostname>" or "<Network>" line states;
// `hasRange` (when given) tells whether a network's text gave it a range.
std::optional<LocationEntry> EntryOfLine(const RuleLine& line, bool* hasRange = nullptr);

// Identifiers.xml: every entry joins IdentifierEntries and the rule counts; a "<TD>" line
// gives the last entry of the file its group and indexes it.
class IdentifierLines {
 public:
  explicit IdentifierLines(Configuration& configuration) : configuration_(configuration) {}

  // False when the index refused a name.
  bool OnLine(const RuleLine& line);

 private:
  Configuration& configuration_;
  // Position in IdentifierEntries of the last entry this file added.
  std::optional<size_t> lastEntry_;
};

// SafeList.xml: entries of a trusted-domain block get its name as group; entries of the
// exceptions block go to the exception list; networks extend the ranges of trusted
// domains already known.
class SafeListLines {
 public:
  explicit SafeListLines(Configuration& configuration) : configuration_(configuration) {}

  // False when the index refused a name.
  bool OnLine(const RuleLine& line);

 private:
  bool OnEntry(LocationEntry entry, bool hasRange);

  Configuration& configuration_;
  std::u16string trustedDomain_;
  bool inExceptions_ = false;
};

// A plain list: every entry is indexed without group.
class LocationListLines {
 public:
  explicit LocationListLines(NetLocations& locations) : locations_(locations) {}

  // False when the index refused a name.
  bool OnLine(const RuleLine& line);

 private:
  NetLocations& locations_;
};

}  // namespace rules

#endif  // RULES_IO_LOCATION_LINES_H_

// Building the cabinet of a rules package: one cabinet, never split, MSZIP compression,
// set identifier 12357, no reserve areas, each file stored under its bare name. The
// cabinet is written under a fresh name beside its target and renamed into place once
// complete. Nothing is shared between builds, so separate threads may build separate
// cabinets.

#ifndef RULES_PACKAGES_CABINET_BUILDER_H_
#define RULES_PACKAGES_CABINET_BUILDER_H_

#include <string>
#include <vector>

namespace rules {

// Builds cabinetFolder/cabinetName from the files `names` of sourceFolder, in order
// (paths UTF-8). False for an empty folder, name or name list, for a cabinet name or
// folder longer than 255 bytes, and when a file cannot be added or the cabinet written;
// a cabinet that could not be written completely is removed and an earlier one stays.
bool BuildCabinet(const std::string& cabinetFolder, const std::string& cabinetName,
                  const std::string& sourceFolder, const std::vector<std::string>& names);

}  // namespace rules

#endif  // RULES_PACKAGES_CABINET_BUILDER_H_

// Extracting the cabinet of a rules package into a folder. Entries whose names are
// empty, absolute, carry a drive or climb out with a ".." component are never written;
// each target is created afresh (truncated, never through a symbolic link) and gets the
// entry's modification time and read-only mark. Nothing is shared between extractions,
// so separate threads may extract separate cabinets.

#ifndef RULES_PACKAGES_CABINET_EXTRACTOR_H_
#define RULES_PACKAGES_CABINET_EXTRACTOR_H_

#include <string>

namespace rules {

// Extracts every file of the cabinet at `cabinetPath` into `destinationFolder` (which
// ends with '/'; made when missing), timed as "CabExtract". False, with an error trace,
// for an empty or over-long path, a file that is no cabinet, or an extraction that fails.
bool CabExtract(const std::string& destinationFolder, const std::string& cabinetPath);

// True when an entry called `name` may be written below the destination folder.
bool IsSafeEntryName(const std::string& name);

}  // namespace rules

#endif  // RULES_PACKAGES_CABINET_EXTRACTOR_H_

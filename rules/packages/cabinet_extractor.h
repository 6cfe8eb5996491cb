// Extracting the cabinet of a rules package into a folder. Entries whose names are
// empty, absolute, carry a drive or climb out with a ".." component are never written;
// each target is created afresh and gets the entry's times and read-only mark. An entry
// larger than kMaxCabinetEntryBytes, or one that would take the cabinet past
// kMaxCabinetBytes in all, stops the extraction before it is unpacked, and a failed
// extraction removes every file it wrote. Nothing is shared between extractions, so
// separate threads may extract separate cabinets.

#ifndef RULES_PACKAGES_CABINET_EXTRACTOR_H_
#define RULES_PACKAGES_CABINET_EXTRACTOR_H_

#include <cstdint>
#include <string>

namespace rules {

// The bounds of what one cabinet may unpack, settings of the build.
inline constexpr uint64_t kMaxCabinetEntryBytes = VN_RULES_MAX_CABINET_ENTRY_BYTES;
inline constexpr uint64_t kMaxCabinetBytes = VN_RULES_MAX_CABINET_BYTES;

// Extracts every file of the cabinet at `cabinetPath` into `destinationFolder` (made
// when missing), timed as "CabExtract". False, with an error trace, for an empty or
// over-long path, a file that is no cabinet, an entry past the bounds, or an extraction
// that fails; nothing extracted is left then.
bool CabExtract(const std::string& destinationFolder, const std::string& cabinetPath);

// True when an entry called `name` may be written below the destination folder.
bool IsSafeEntryName(const std::string& name);

}  // namespace rules

#endif  // RULES_PACKAGES_CABINET_EXTRACTOR_H_

// Loading rules into the records: from a compiled rules file, which adds to the records
// as they are, or from a rules package (a cabinet holding the bundle packed2.dat or the
// compiled packed3.dat, named "*.zip"), which is extracted into a private temporary
// folder and read into fresh records that replace the caller's only when the whole load
// succeeded. Every failure is traced with the step that failed. One load at a time per
// set of records; separate loads may run on separate threads.

#ifndef RULES_PACKAGES_PACKAGE_LOADER_H_
#define RULES_PACKAGES_PACKAGE_LOADER_H_

#include <string>

#include "frame/ref_ptr.h"
#include "rules/configuration.h"
#include "rules/indicators.h"
#include "rules/io/throttle.h"

namespace rules {

// Loads the compiled rules file or package at `path` (timed as "LoadConfigFile"); false,
// with an error trace, when it does not exist or cannot be loaded.
bool LoadConfigFile(CRefPtr<Configuration>& configuration, const std::u16string& path,
                    IndicatorsData& indicators, ReadPacing pacing);

// The body of LoadConfigFile, with a UTF-8 path. A path ending in ".zip" (any case) is a
// package; any other a compiled rules file.
bool LoadRulesFromPath(const std::string& path, CRefPtr<Configuration>& configuration,
                       IndicatorsData& indicators, ReadPacing pacing);

// Reads a file extracted from a package into the records (timed as "Unpack"): a compiled
// rules file when its file name contains "3.", else a bundle of rule files; then rebuilds
// the tag searches.
bool Unpack(const std::string& path, Configuration& configuration, IndicatorsData& indicators,
            ReadPacing pacing);

}  // namespace rules

#endif  // RULES_PACKAGES_PACKAGE_LOADER_H_

// Writes a definitions folder of realistic size: the ten rule files, CRLF lines, one
// element per line, with names, wildcards, networks, groups, trusted domains with tags,
// indicators and URL-analysis weights drawn from a seeded generator, so a given size and
// seed always give the same bytes. For benchmarks and load tests; any thread may call it
// for its own folder.

#ifndef TOOLS_RULESGEN_DEFINITIONS_GENERATOR_H_
#define TOOLS_RULESGEN_DEFINITIONS_GENERATOR_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace rulesgen {

struct DefinitionsSize {
  size_t safeListEntries = 50000;
  size_t safeListGroups = 5000;
  size_t popularNames = 100000;
  size_t trustedDomains = 5000;
  size_t identifiers = 5000;
  size_t webHostingSites = 1000;
  size_t searchServices = 100;
  size_t redirectors = 100;
  size_t urlAnalysisKeys = 2000;
  size_t indicators = 200;
  uint64_t seed = 1;
};

// A size scaled down by `divisor` from the default (every count at least 1).
DefinitionsSize ScaledSize(size_t divisor);

// Writes the ten rule files of `size` into `folder`, which is created when missing. Each
// file appears complete or not at all. False with a message in `error` when a count
// exceeds what the rules format can hold or a file cannot be written.
bool WriteDefinitions(const std::filesystem::path& folder, const DefinitionsSize& size,
                      std::string& error);

}  // namespace rulesgen

#endif  // TOOLS_RULESGEN_DEFINITIONS_GENERATOR_H_

// rulesgen: writes a definitions folder of realistic size for benchmarks and load tests.
// Usage: rulesgen FOLDER [--safelist N] [--groups N] [--popular N] [--trusted N]
//                        [--identifiers N] [--seed N]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/rulesgen/definitions_generator.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: rulesgen FOLDER [--safelist N] [--groups N] [--popular N] "
               "[--trusted N] [--identifiers N] [--seed N]\n");
  return 2;
}

// Parses a whole decimal count; false for anything else.
bool ParseCount(const char* text, size_t& count) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0') return false;
  count = static_cast<size_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return Usage();
  rulesgen::DefinitionsSize size;
  for (int i = 2; i < argc; i += 2) {
    size_t count = 0;
    if (i + 1 >= argc || !ParseCount(argv[i + 1], count)) return Usage();
    const std::string option = argv[i];
    if (option == "--safelist") {
      size.safeListEntries = count;
    } else if (option == "--groups") {
      size.safeListGroups = count;
    } else if (option == "--popular") {
      size.popularNames = count;
    } else if (option == "--trusted") {
      size.trustedDomains = count;
    } else if (option == "--identifiers") {
      size.identifiers = count;
    } else if (option == "--seed") {
      size.seed = count;
    } else {
      return Usage();
    }
  }
  std::string error;
  if (!rulesgen::WriteDefinitions(argv[1], size, error)) {
    std::fprintf(stderr, "rulesgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

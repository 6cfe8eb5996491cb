// The rule-file bundle: the input inflated as a bundle's zlib stream, and cut into files
// as a plain bundle.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rules/packages/rule_bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> plain;
  rules::InflateBundle(data, size, plain, 64u << 20);
  std::vector<rules::BundleFile> files;
  rules::SplitBundle(data, size, files);
  return 0;
}

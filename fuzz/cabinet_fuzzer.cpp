// Cabinet extraction of a rules package, through the platform's cabinet calls.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "rules/packages/cabinet_extractor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string cabinet = fuzz::WriteInput(data, size);
  rules::CabExtract(fuzz::ScratchFolder() + "out/", cabinet);
  fuzz::ClearScratch();
  return 0;
}

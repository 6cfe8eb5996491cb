// A settings data file (.vns) read and parsed into sections and values.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "defsupdate/vns_settings_file_parser.h"
#include "fuzz_support.h"
#include "winplat/text.h"

namespace {

// Takes every section, so the whole file is parsed.
class EverySection : public CVNSettingsFileParser {
 protected:
  bool OnSection(const std::u16string&, const std::vector<CVNSettingsValue>&) override {
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = winplat::Utf8ToWide(fuzz::WriteInput(data, size));
  try {
    EverySection().Parse(path.c_str());
  } catch (const std::runtime_error&) {
  }
  return 0;
}

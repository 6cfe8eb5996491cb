// A guard file's INI text: the fixture's data file proved against it, and its lines read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <exception>
#include "filetrust/guard_file.h"
#include "filetrust/ini_file.h"
#include "fuzz_support.h"
#include "trust_fixture.h"
#include "winplat/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TrustFixture& fixture = fuzz::LoadTrustFixture();
  const std::u16string guardName = winplat::Utf8ToWide(fuzz::WriteInput(data, size));
  try {
    gfs::CGuardFile guard(guardName, 0);
    gfs::CFile dataFile(fixture.dataFile);
    guard.verify(dataFile);
  } catch (const std::exception&) {
  }
  try {
    gfs::CIniFile reader(guardName,
                         std::make_shared<const std::vector<uint8_t>>(data, data + size));
    std::u16string value;
    reader.getValue(u"File-data.bin", u"SHA1", value);
    reader.open();
    const char* line = nullptr;
    size_t length = 0;
    while (reader.getLine(line, length)) {
    }
  } catch (const std::exception&) {
  }
  return 0;
}

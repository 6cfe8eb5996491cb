// A detached signature over the fixture's guard file, verified by the trust manager as a
// downloaded guard file is; when it is accepted, the fixture's data file is proved.
#include <cstddef>
#include <cstdint>
#include <string>

#include <exception>
#include "filetrust/trust_manager.h"
#include "fuzz_support.h"
#include "trust_fixture.h"
#include "winplat/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TrustFixture& fixture = fuzz::LoadTrustFixture();
  const std::u16string signature = winplat::Utf8ToWide(fuzz::WriteInput(data, size));
  try {
    gfs::CTrustManager manager(fixture.settings);
    manager.addTrustedRoot();
    manager.addGuardFile(signature, fixture.guardFile);
    manager.verifyFile(fixture.dataFile);
  } catch (const std::exception&) {
  }
  return 0;
}

// The signing chain, guard file and data file that the file-trust targets verify against.
// fuzz_seeds makes them with the test signing kit into the folder that VN_FUZZ_FIXTURES
// names, beside a valid signature seed, so that seeds reach every step of a verification.
#pragma once

#include <string>

#include "filetrust/trust_settings.h"

namespace fuzz {

struct TrustFixture {
  gfs::TrustSettings settings;
  std::u16string guardFile;
  std::u16string dataFile;
};

// The fixture in the folder VN_FUZZ_FIXTURES names; aborts when it is missing.
const TrustFixture& LoadTrustFixture();

// Makes the fixture in folder and returns the guard file's detached signature.
std::vector<uint8_t> MakeTrustFixture(const std::string& folder);

}  // namespace fuzz

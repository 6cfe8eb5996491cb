// The names of the signing chains the file-trust tests make with the test signing kit,
// and the trust settings that expect exactly such a chain.
#pragma once

#include <string>

#include "filetrust/certificate.h"
#include "filetrust/trust_settings.h"
#include "test_pki.h"

namespace filetrust_test {

inline std::u16string wide(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

inline testpki::ChainNames testChainNames() {
  return {"Test Maker",
          "Test Maker Root CA",
          "Test Maker Code Signing CA",
          "Test Signing Unit",
          {0x3C, 0x11, 0x52, 0x9E, 0x07, 0xB4, 0x6D, 0x28, 0xF1, 0x90, 0x4A, 0x63, 0xD5, 0x0E,
           0x7B, 0xC2}};
}

// Settings whose restrictions expect chains made with names, anchored at root.
inline gfs::TrustSettings trustSettingsFor(const testpki::ChainNames& names,
                                           const testpki::Issued& root) {
  return {testpki::toDer(root.certificate), names.rootSerial,  wide(names.organisation),
          wide(names.rootCaName),           wide(names.codeSigningCaName),
          wide(names.signingUnit)};
}

}  // namespace filetrust_test

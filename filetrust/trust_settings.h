// The trust settings of a build: the built-in trusted root certificate and the names and
// serial number that the certificate restrictions expect of the signing chain. They are
// fixed when the component is built and cannot be replaced at run time; tests build their
// own TrustSettings for chains they made. Read-only after first use; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gfs {

struct TrustSettings {
  // DER of the trusted root certificate.
  std::vector<uint8_t> rootCertificate;
  // The root certificate's serial number (its 16-byte magnitude).
  std::vector<uint8_t> rootSerial;
  // The maker's organisation name (O of every chain certificate, CN of the signer).
  std::u16string organisation;
  // CN of the root CA.
  std::u16string rootCaName;
  // CN of the code-signing intermediate CA.
  std::u16string codeSigningCaName;
  // OU of the signing certificate.
  std::u16string signingUnit;
};

// The settings this component was built with.
const TrustSettings& builtinTrustSettings();

}  // namespace gfs

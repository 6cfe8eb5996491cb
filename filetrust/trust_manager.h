// CTrustManager decides whether a downloaded file may be used. A caller gives it the
// trusted root, then signed guard files (an INI list of SHA-1 values with its detached
// PKCS #7 signature), then asks it to prove data files against them. Every failure is
// thrown as one of the component's exceptions; after any failure the manager stays usable
// and unchanged. A manager is used by one thread from construction to destruction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filetrust/cert_context.h"
#include "filetrust/cert_list.h"
#include "filetrust/restrictions.h"
#include "filetrust/signed_guard_file.h"
#include "filetrust/trust_settings.h"

namespace gfs {

class CTrustManager {
 public:
  // A manager of the settings this component was built with.
  CTrustManager();
  // A manager whose trusted root and restrictions come from settings.
  explicit CTrustManager(const TrustSettings& settings);
  CTrustManager(const CTrustManager&) = delete;
  CTrustManager& operator=(const CTrustManager&) = delete;

  // Adds the trusted root certificate once its own signature verifies; its validity and
  // restriction are judged per signature, at the signing time.
  void addTrustedRoot();
  // Adds guardFile once signatureFile, its detached signature, verifies; on any failure
  // nothing is added.
  void addGuardFile(const std::u16string& signatureFile, const std::u16string& guardFile);
  // Returns when a guard file lists dataFile with its SHA-1; file_not_trusted_error with
  // the report of every guard file tried otherwise.
  void verifyFile(const std::u16string& dataFile);
  // verifyFile that also tells whether the vouching guard file came with a list of trusted
  // signers and, when signerName is given, the name of the certificate that signed it.
  void verifyFile(const std::u16string& dataFile, bool& lotsUsed, std::u16string* signerName);

 private:
  std::vector<CSignedGuardFile> guardFiles;
  CCertContext context;
  CCertList trustedRoots;
  std::vector<CCertRestriction> restrictions;
  // DER of the root that addTrustedRoot adds.
  std::vector<uint8_t> rootCertificate;
};

}  // namespace gfs

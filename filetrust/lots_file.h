// CLotsFile reads a list-of-trusted-signers file: the magic "TALLOTS", a version and a
// length (32-bit little-endian), then the list as base64 text of a PKCS #7 SignedData
// whose content in turn carries the trusted signers' certificates. The system's
// signed-message component ("CAPICOM.SignedData") verifies the text, signature and
// certificate chain. Every failure is a lotsfile_error with its code. One thread at a
// time; COM is used as the calling thread has it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "winplat/automation.h"
#include "winplat/capicom.h"

namespace gfs {

class CLotsFile {
 public:
  // The list-of-trusted-signers file fileName.
  explicit CLotsFile(const std::u16string& fileName);
  CLotsFile(const CLotsFile&) = delete;
  CLotsFile& operator=(const CLotsFile&) = delete;

  // Reads and checks the file, then verifies its content (verifyContent). Throws
  // lotsfile_error, or std::invalid_argument when the name cannot be converted.
  void read();
  // Verifies the content read and keeps its signer's name and the verified content.
  void verifyContent();
  // The subject name of the certificate that signed the list.
  std::u16string signerName() const { return signerName_.text(); }
  // The verified content: a PKCS #7 SignedData carrying the trusted signers' certificates.
  std::vector<uint8_t> content() const { return content_.bytes(); }

 private:
  // Verify, then the first signer's name and the content, into the members.
  HRESULT readVerifiedMessage(ISignedData& signedData);

  std::u16string fileName_;
  winplat::Bstr signerName_;
  // The signed text until verifyContent succeeds, then the content it verified.
  winplat::Bstr content_;
};

}  // namespace gfs

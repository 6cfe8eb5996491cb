#include "guarded_files.h"

#include <openssl/sha.h>

namespace testpki {

std::string guardFor(const std::string& fileName, const std::string& data) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits;
  for (const unsigned char byte : digest) {
    digits += kHex[byte >> 4];
    digits += kHex[byte & 0xF];
  }
  return "[File-" + fileName + "]\r\nSHA1=" + digits + "\r\n";
}

std::vector<uint8_t> signGuard(const std::string& guard, const Chain& chain,
                               int64_t signingTime) {
  SignOptions options;
  options.signingTime = signingTime;
  options.certificates = carriedCertificates(chain);
  return sign(std::vector<uint8_t>(guard.begin(), guard.end()), chain.signer, options);
}

}  // namespace testpki

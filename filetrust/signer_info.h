// What the component reads from one signer of a PKCS #7 SignedData message: its
// signing time, the kind of its signer identifier, and the certificate that verified its
// signature. Pure functions over the toolkit's signer record; any thread.
#pragma once

#include <openssl/cms.h>

#include <cstdint>

namespace gfs {

// The signer's signing-time attribute in seconds since 1970 (UTC); false when it has none,
// several, or one whose value is not a single UTCTime or GeneralizedTime.
bool getSigningTime(CMS_SignerInfo* signer, int64_t& time);
// True when the signer is identified by issuer name and serial number.
bool identifiedByIssuerSerial(CMS_SignerInfo* signer);
// The certificate that verified the signer's signature, or null before verification.
X509* signerCertificate(CMS_SignerInfo* signer);

}  // namespace gfs

/*
 * Reads one CMS signer record through OpenSSL's accessors: when it signed, how it names its
 * certificate, and which certificate belongs to it. The functions share no state.
 */
#include "filetrust/signer_info.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include "filetrust/scoped_handle.h"

namespace gfs {

bool getSigningTime(CMS_SignerInfo* signer, int64_t& time) {
  const int index = CMS_signed_get_attr_by_NID(signer, NID_pkcs9_signingTime, -1);
  // The second search starts after the first hit, so a repeated attribute is found and refused
  // rather than one being picked.
  if (index < 0 || CMS_signed_get_attr_by_NID(signer, NID_pkcs9_signingTime, index) >= 0) {
    return false;
  }
  X509_ATTRIBUTE* attribute = CMS_signed_get_attr(signer, index);
  if (X509_ATTRIBUTE_count(attribute) != 1) return false;
  const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(attribute, 0);
  if (value == nullptr ||
      (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME)) {
    return false;
  }
  // Both kinds of time are ASN1_TIME strings; the difference from the epoch is exact for
  // any year.
  const ASN1_TIME* signingTime = value->value.utctime;
  const CScopedHandle<ASN1_TIME> epoch(ASN1_TIME_free, ASN1_TIME_set(nullptr, 0));
  int days = 0;
  int seconds = 0;
  if (!epoch || ASN1_TIME_check(signingTime) != 1 ||
      ASN1_TIME_diff(&days, &seconds, epoch.get(), signingTime) != 1) {
    return false;
  }
  // Widening before the multiplication matters, as 32 bits overflow past 24855 days, in January
  // 2038. One day and 5 seconds give 86405; times before 1970 come out negative.
  time = int64_t{days} * 86400 + seconds;
  return true;
}

bool identifiedByIssuerSerial(CMS_SignerInfo* signer) {
  ASN1_OCTET_STRING* keyId = nullptr;
  X509_NAME* issuer = nullptr;
  ASN1_INTEGER* serial = nullptr;
  return CMS_SignerInfo_get0_signer_id(signer, &keyId, &issuer, &serial) == 1 && keyId == nullptr &&
         issuer != nullptr && serial != nullptr;
}

X509* signerCertificate(CMS_SignerInfo* signer) {
  X509* certificate = nullptr;
  // The certificate is borrowed from the signer record, so the caller must not free it.
  CMS_SignerInfo_get0_algs(signer, nullptr, &certificate, nullptr, nullptr);
  return certificate;
}

}  // namespace gfs

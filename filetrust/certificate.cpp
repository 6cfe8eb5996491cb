#include "filetrust/certificate.h"

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <utility>

#include "filetrust/errors.h"
#include "filetrust/toolkit_status.h"

namespace gfs {
namespace {

constexpr char16_t kLoadLabel[] = u"CCert::loadFromMemory()";
constexpr char16_t kExpiredLabel[] = u"CCert::isExpired()";
constexpr char16_t kKeyLabel[] = u"CCert::getPublicKey()";
constexpr char16_t kVerifyLabel[] = u"CCert::verifySignature()";

}  // namespace

CCert::CCert() : certificate_(X509_free) {}

CCert::CCert(X509* certificate) : certificate_(X509_free, certificate, false) {}

void CCert::loadFromMemory(OSSL_LIB_CTX* context, const uint8_t* der, size_t length) {
  X509* created = X509_new_ex(context, nullptr);
  if (created == nullptr) throwToolkitFailure(kLoadLabel, u"C_CreateCertObj()");
  // d2i_X509 frees the object it was given when decoding fails.
  const unsigned char* cursor = der;
  X509* decoded = d2i_X509(&created, &cursor, static_cast<long>(length));
  if (decoded == nullptr) {
    if (ERR_GET_REASON(ERR_peek_last_error()) == ERR_R_MALLOC_FAILURE) {
      throwToolkitFailure(kLoadLabel, u"C_SetCertBER()");
    }
    throw bad_data_error(kLoadLabel, u"C_SetCertBER()", takeToolkitStatus());
  }
  certificate_.reset(decoded);
  cache_ = CCache();
}

std::u16string CCert::getLdapNameString() const {
  const X509* certificate = require(u"CCert::getLdapNameString()");
  return CDistinguishedName(X509_get_subject_name(certificate)).getLdapNameString();
}

bool CCert::isExpired(int64_t time) const {
  const X509* certificate = require(kExpiredLabel);
  const int fromStart = ASN1_TIME_cmp_time_t(X509_get0_notBefore(certificate), time);
  const int toEnd = ASN1_TIME_cmp_time_t(X509_get0_notAfter(certificate), time);
  if (fromStart == -2 || toEnd == -2) throwToolkitFailure(kExpiredLabel, u"C_GetCertFields()");
  return fromStart > 0 || toEnd < 0;
}

CScopedHandle<EVP_PKEY> CCert::getPublicKey() const {
  EVP_PKEY* key = X509_get0_pubkey(require(kKeyLabel));
  const int type = key == nullptr ? EVP_PKEY_NONE : EVP_PKEY_get_base_id(key);
  if (type != EVP_PKEY_RSA && type != EVP_PKEY_DSA) {
    discardToolkitErrors();
    throw bad_data_error(kKeyLabel,
                         u"public key data is not a RSA, DSA X9.3, or DSA X9.57 format.");
  }
  if (EVP_PKEY_up_ref(key) != 1) throwToolkitFailure(kKeyLabel, u"B_CreateKeyObject");
  return CScopedHandle<EVP_PKEY>(EVP_PKEY_free, key);
}

const CDistinguishedName& CCert::getSubjectDN() const {
  return fields(u"CCert::getSubjectDN()").getSubject();
}

const CDistinguishedName& CCert::getIssuerDN() const {
  return fields(u"CCert::getIssuerDN()").getIssuer();
}

const CCertRestriction& CCert::getCertFields() const { return fields(u"CCert::getCertFields()"); }

const CSha1& CCert::getKeySha1() const {
  const X509* certificate = require(u"CCert::getKeySha1()");
  if (!cache_.keySha1.isSet()) {
    cache_.keySha1 = CKeyIdentifier::calcSha1OfCertificateKey(certificate);
  }
  return cache_.keySha1;
}

void CCert::verifySignature(EVP_PKEY* issuerKey) const {
  X509* certificate = require(kVerifyLabel);
  const int result = issuerKey == nullptr ? -1 : X509_verify(certificate, issuerKey);
  if (result == 1) return;
  if (result == 0) {
    discardToolkitErrors();
    throw bad_cert_error(kVerifyLabel, u"cert signature bad: " + getLdapNameString());
  }
  throwToolkitFailure(kVerifyLabel, u"C_ValidateCert");
}

X509* CCert::require(const char16_t* label) const {
  if (!certificate_) throw no_value_error(label, u"certificate not set.");
  return certificate_.get();
}

const CCertRestriction& CCert::fields(const char16_t* label) const {
  const X509* certificate = require(label);
  if (!cache_.valid) cache_.populate(certificate);
  return cache_.fields;
}

void CCert::CCache::populate(const X509* certificate) {
  valid = false;
  CCertRestriction read;
  const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
  read.setSerial(CByteArray(ASN1_STRING_get0_data(serial),
                            static_cast<size_t>(ASN1_STRING_length(serial))));
  read.setSubject(CDistinguishedName(X509_get_subject_name(certificate)));
  read.setIssuer(CDistinguishedName(X509_get_issuer_name(certificate)));
  CBasicConstraints basicConstraints;
  basicConstraints.load(certificate);
  read.setBasicConstraints(basicConstraints);
  CKeyUsage keyUsage;
  keyUsage.load(certificate);
  read.setKeyUsage(keyUsage);
  CKeyIdentifier keyId;
  keyId.load(certificate, CKeyIdentifier::Which::kAuthority);
  read.setAuthorityKeyId(keyId);
  keyId.load(certificate, CKeyIdentifier::Which::kSubject);
  read.setSubjectKeyId(keyId);
  fields = std::move(read);
  valid = true;
}

}  // namespace gfs

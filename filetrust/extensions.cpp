#include "filetrust/extensions.h"

#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <limits>

#include "filetrust/errors.h"
#include "filetrust/scoped_handle.h"
#include "filetrust/toolkit_status.h"

namespace gfs {
namespace {

constexpr char16_t kBasicConstraintsLabel[] = u"CBasicConstraints::load()";
constexpr char16_t kKeyUsageLabel[] = u"CKeyUsage::load()";
constexpr char16_t kKeyIdentifierLabel[] = u"CKeyIdentifier::load()";
constexpr char16_t kKeySha1Label[] = u"CKeyIdentifier::calcSha1OfKey()";

// X.509 KeyUsage bit numbers.
constexpr int kDigitalSignatureBit = 0;
constexpr int kNonRepudiationBit = 1;
constexpr int kKeyEnciphermentBit = 2;
constexpr int kKeyCertSignBit = 5;
constexpr int kCrlSignBit = 6;

// The first extension of certificate whose identifier is nid's, or null.
X509_EXTENSION* findExtension(const X509* certificate, int nid, const char16_t* label) {
  const ASN1_OBJECT* wanted = OBJ_nid2obj(nid);
  const int count = X509_get_ext_count(certificate);
  for (int i = 0; i < count; ++i) {
    X509_EXTENSION* extension = X509_get_ext(certificate, i);
    if (extension == nullptr) throwToolkitFailure(label, u"C_GetExtensionInfo");
    if (OBJ_cmp(X509_EXTENSION_get_object(extension), wanted) == 0) return extension;
  }
  return nullptr;
}

// The extension's value decoded with decode, released with release.
template <typename T>
CScopedHandle<T> decodeExtension(X509_EXTENSION* extension,
                                 T* (*decode)(T**, const unsigned char**, long),
                                 void (*release)(T*), const char16_t* label) {
  const ASN1_OCTET_STRING* value = X509_EXTENSION_get_data(extension);
  const unsigned char* der = ASN1_STRING_get0_data(value);
  CScopedHandle<T> decoded(release, decode(nullptr, &der, ASN1_STRING_length(value)));
  if (!decoded) throwToolkitFailure(label, u"C_GetExtensionValue");
  return decoded;
}

bool isCritical(const X509_EXTENSION* extension) {
  return X509_EXTENSION_get_critical(extension) > 0;
}

void freeSequence(ASN1_SEQUENCE_ANY* items) { sk_ASN1_TYPE_pop_free(items, ASN1_TYPE_free); }

void freeToolkitBytes(unsigned char* bytes) { OPENSSL_free(bytes); }

}  // namespace

void CBasicConstraints::load(const X509* certificate) {
  *this = CBasicConstraints();
  X509_EXTENSION* extension = findExtension(certificate, NID_basic_constraints,
                                            kBasicConstraintsLabel);
  if (extension == nullptr) return;
  const auto decoded = decodeExtension<BASIC_CONSTRAINTS>(
      extension, d2i_BASIC_CONSTRAINTS, BASIC_CONSTRAINTS_free, kBasicConstraintsLabel);
  CBasicConstraints loaded;
  loaded.absent = false;
  loaded.critical = isCritical(extension);
  if (decoded.get()->ca) {
    loaded.subjectType = SubjectType::kCertificateAuthority;
    loaded.maxPathLength = kNoPathLimit;
    if (decoded.get()->pathlen != nullptr) {
      int64_t pathLength = 0;
      // A negative or oversized limit would read as "no limit"; refuse it.
      if (ASN1_INTEGER_get_int64(&pathLength, decoded.get()->pathlen) != 1 || pathLength < 0 ||
          pathLength > std::numeric_limits<int32_t>::max()) {
        throwToolkitFailure(kBasicConstraintsLabel, u"C_GetExtensionValue");
      }
      loaded.maxPathLength = static_cast<int32_t>(pathLength);
    }
  }
  *this = loaded;
}

void CKeyUsage::load(const X509* certificate) {
  *this = CKeyUsage();
  X509_EXTENSION* extension = findExtension(certificate, NID_key_usage, kKeyUsageLabel);
  if (extension == nullptr) return;
  const auto bits = decodeExtension<ASN1_BIT_STRING>(extension, d2i_ASN1_BIT_STRING,
                                                     ASN1_BIT_STRING_free, kKeyUsageLabel);
  absent = false;
  critical = isCritical(extension);
  keyCertSign = ASN1_BIT_STRING_get_bit(bits.get(), kKeyCertSignBit) == 1;
  cRLSign = ASN1_BIT_STRING_get_bit(bits.get(), kCrlSignBit) == 1;
  digitalSignature = ASN1_BIT_STRING_get_bit(bits.get(), kDigitalSignatureBit) == 1;
  nonRepudiation = ASN1_BIT_STRING_get_bit(bits.get(), kNonRepudiationBit) == 1;
  keyEncipherment = ASN1_BIT_STRING_get_bit(bits.get(), kKeyEnciphermentBit) == 1;
}

void CKeyIdentifier::load(const X509* certificate, Which which) {
  *this = CKeyIdentifier();
  const bool authority = which == Which::kAuthority;
  X509_EXTENSION* extension = findExtension(
      certificate, authority ? NID_authority_key_identifier : NID_subject_key_identifier,
      kKeyIdentifierLabel);
  if (extension == nullptr) return;
  CKeyIdentifier loaded;
  loaded.absent = false;
  loaded.critical = isCritical(extension);
  if (authority) {
    const auto decoded = decodeExtension<AUTHORITY_KEYID>(
        extension, d2i_AUTHORITY_KEYID, AUTHORITY_KEYID_free, kKeyIdentifierLabel);
    const ASN1_OCTET_STRING* keyId = decoded.get()->keyid;
    if (keyId != nullptr) {
      loaded.bytes.assign(ASN1_STRING_get0_data(keyId), ASN1_STRING_length(keyId));
    }
  } else {
    const auto keyId = decodeExtension<ASN1_OCTET_STRING>(
        extension, d2i_ASN1_OCTET_STRING, ASN1_OCTET_STRING_free, kKeyIdentifierLabel);
    loaded.bytes.assign(ASN1_STRING_get0_data(keyId.get()), ASN1_STRING_length(keyId.get()));
  }
  *this = loaded;
}

CSha1 CKeyIdentifier::calcSha1OfKey(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  const int length = key == nullptr ? -1 : i2d_PUBKEY(key, &der);
  if (length <= 0) throwToolkitFailure(kKeySha1Label, u"B_GetKeyInfo");
  const CScopedHandle<unsigned char> owned(freeToolkitBytes, der);
  return calcSha1OfKeyInfo(der, static_cast<size_t>(length));
}

CSha1 CKeyIdentifier::calcSha1OfKeyInfo(const uint8_t* der, size_t length) {
  const unsigned char* cursor = der;
  const CScopedHandle<ASN1_SEQUENCE_ANY> items(
      freeSequence, d2i_ASN1_SEQUENCE_ANY(nullptr, &cursor, static_cast<long>(length)));
  if (!items) throwToolkitFailure(kKeySha1Label, u"C_BERDecodeList");
  if (sk_ASN1_TYPE_num(items.get()) < 2) {
    throw securitylib_error(kKeySha1Label, u"at least 2 items required in Public Key SEQUENCE");
  }
  const ASN1_TYPE* keyBits = sk_ASN1_TYPE_value(items.get(), 1);
  if (ASN1_TYPE_get(keyBits) != V_ASN1_BIT_STRING) {
    throwToolkitFailure(kKeySha1Label, u"C_BERDecodeBitString");
  }
  const ASN1_BIT_STRING* bits = keyBits->value.bit_string;
  CSha1 sha;
  sha.calc(ASN1_STRING_get0_data(bits), static_cast<size_t>(ASN1_STRING_length(bits)));
  return sha;
}

CSha1 CKeyIdentifier::calcSha1OfCertificateKey(const X509* certificate) {
  const ASN1_BIT_STRING* bits = X509_get0_pubkey_bitstr(certificate);
  if (bits == nullptr) throwToolkitFailure(kKeySha1Label, u"B_GetKeyInfo");
  CSha1 sha;
  sha.calc(ASN1_STRING_get0_data(bits), static_cast<size_t>(ASN1_STRING_length(bits)));
  return sha;
}

}  // namespace gfs

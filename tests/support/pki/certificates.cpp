#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "kit_internal.h"
#include "test_pki.h"

namespace testpki {
namespace {

using internal::check;
using internal::Owned;

std::vector<uint8_t> randomSerial() {
  std::vector<uint8_t> serial(8);
  check(RAND_bytes(serial.data(), static_cast<int>(serial.size())) == 1, "random serial");
  serial[0] = static_cast<uint8_t>((serial[0] & 0x7F) | 0x01);
  return serial;
}

void setName(X509_NAME* name, const Name& entries) {
  for (const NameEntry& entry : entries) {
    const int type =
        entry.type == StringType::kPrintable ? V_ASN1_PRINTABLESTRING : V_ASN1_UTF8STRING;
    check(X509_NAME_add_entry_by_NID(name, entry.nid, type,
                                     reinterpret_cast<const unsigned char*>(entry.value.data()),
                                     static_cast<int>(entry.value.size()), -1, 0) == 1,
          "name entry " + entry.value);
  }
}

void addExtension(X509* certificate, int nid, bool critical, void* value) {
  Owned<X509_EXTENSION, X509_EXTENSION_free> extension(X509V3_EXT_i2d(nid, critical, value));
  check(extension != nullptr, "encode extension");
  check(X509_add_ext(certificate, extension.get(), -1) == 1, "add extension");
}

// The identifier bytes of mode for the certificate that holds key's public half.
std::vector<uint8_t> keyIdBytes(const KeyId& keyId, X509* keyHolder) {
  if (keyId.mode == KeyId::Mode::kExplicit) return keyId.bytes;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  check(X509_pubkey_digest(keyHolder, EVP_sha1(), digest, &length) == 1, "key digest");
  return std::vector<uint8_t>(digest, digest + length);
}

void addBasicConstraints(X509* certificate, const BasicConstraintsSpec& spec) {
  Owned<BASIC_CONSTRAINTS, BASIC_CONSTRAINTS_free> value(BASIC_CONSTRAINTS_new());
  check(value != nullptr, "basic constraints");
  value->ca = spec.ca ? 0xFF : 0;
  if (spec.pathLength >= 0) {
    value->pathlen = ASN1_INTEGER_new();
    check(value->pathlen != nullptr && ASN1_INTEGER_set(value->pathlen, spec.pathLength) == 1,
          "path length");
  }
  addExtension(certificate, NID_basic_constraints, spec.critical, value.get());
}

void addKeyUsage(X509* certificate, const KeyUsageSpec& spec) {
  Owned<ASN1_BIT_STRING, ASN1_BIT_STRING_free> bits(ASN1_BIT_STRING_new());
  check(bits != nullptr, "key usage");
  // KU_* values number the bits from the most significant bit of the first byte.
  static constexpr struct { uint32_t flag; int bit; } kBits[] = {
      {KU_DIGITAL_SIGNATURE, 0}, {KU_NON_REPUDIATION, 1}, {KU_KEY_ENCIPHERMENT, 2},
      {KU_DATA_ENCIPHERMENT, 3}, {KU_KEY_AGREEMENT, 4},  {KU_KEY_CERT_SIGN, 5},
      {KU_CRL_SIGN, 6},          {KU_ENCIPHER_ONLY, 7},  {KU_DECIPHER_ONLY, 8}};
  for (const auto& entry : kBits) {
    if (spec.bits & entry.flag) check(ASN1_BIT_STRING_set_bit(bits.get(), entry.bit, 1), "bit");
  }
  addExtension(certificate, NID_key_usage, spec.critical, bits.get());
}

void addSubjectKeyId(X509* certificate, const KeyId& keyId) {
  if (keyId.mode == KeyId::Mode::kAbsent) return;
  const std::vector<uint8_t> bytes = keyIdBytes(keyId, certificate);
  Owned<ASN1_OCTET_STRING, ASN1_OCTET_STRING_free> value(ASN1_OCTET_STRING_new());
  check(value != nullptr &&
            ASN1_OCTET_STRING_set(value.get(), bytes.data(), static_cast<int>(bytes.size())),
        "subject key identifier");
  addExtension(certificate, NID_subject_key_identifier, false, value.get());
}

void addAuthorityKeyId(X509* certificate, const KeyId& keyId, X509* issuer) {
  if (keyId.mode == KeyId::Mode::kAbsent) return;
  const std::vector<uint8_t> bytes = keyIdBytes(keyId, issuer);
  Owned<AUTHORITY_KEYID, AUTHORITY_KEYID_free> value(AUTHORITY_KEYID_new());
  check(value != nullptr, "authority key identifier");
  value->keyid = ASN1_OCTET_STRING_new();
  check(value->keyid != nullptr && ASN1_OCTET_STRING_set(value->keyid, bytes.data(),
                                                         static_cast<int>(bytes.size())),
        "authority key identifier bytes");
  addExtension(certificate, NID_authority_key_identifier, false, value.get());
}

void addExtendedKeyUsage(X509* certificate, const std::vector<int>& purposes) {
  if (purposes.empty()) return;
  Owned<EXTENDED_KEY_USAGE, EXTENDED_KEY_USAGE_free> usage(sk_ASN1_OBJECT_new_null());
  check(usage != nullptr, "extended key usage");
  for (int nid : purposes) {
    check(sk_ASN1_OBJECT_push(usage.get(), OBJ_nid2obj(nid)) > 0, "extended key usage entry");
  }
  addExtension(certificate, NID_ext_key_usage, false, usage.get());
}

Name chainName(const ChainNames& names, const std::string& commonName, bool withUnit) {
  Name name{{NID_organizationName, names.organisation}};
  if (withUnit) name.push_back({NID_organizationalUnitName, names.signingUnit});
  name.push_back({NID_commonName, commonName});
  return name;
}

}  // namespace

Key generateKey(int bits) {
  EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned int>(bits));
  check(key != nullptr, "RSA key");
  return Key(key, EVP_PKEY_free);
}

Issued issue(const CertSpec& spec, const Key& key, const Issued* issuer) {
  Certificate certificate(X509_new(), X509_free);
  X509* made = certificate.get();
  check(made != nullptr, "certificate");
  check(X509_set_version(made, X509_VERSION_3) == 1, "version");
  const std::vector<uint8_t> serial = spec.serial.empty() ? randomSerial() : spec.serial;
  Owned<BIGNUM, BN_free> serialNumber(
      BN_bin2bn(serial.data(), static_cast<int>(serial.size()), nullptr));
  check(serialNumber != nullptr &&
            BN_to_ASN1_INTEGER(serialNumber.get(), X509_get_serialNumber(made)) != nullptr,
        "serial");
  check(ASN1_TIME_set(X509_getm_notBefore(made), spec.notBefore) != nullptr, "notBefore");
  check(ASN1_TIME_set(X509_getm_notAfter(made), spec.notAfter) != nullptr, "notAfter");
  setName(X509_get_subject_name(made), spec.subject);
  X509* issuerCertificate = issuer != nullptr ? issuer->certificate.get() : made;
  check(X509_set_issuer_name(made, X509_get_subject_name(issuerCertificate)) == 1, "issuer");
  check(X509_set_pubkey(made, key.get()) == 1, "public key");
  if (spec.basicConstraints) addBasicConstraints(made, *spec.basicConstraints);
  if (spec.keyUsage) addKeyUsage(made, *spec.keyUsage);
  addSubjectKeyId(made, spec.subjectKeyId);
  addAuthorityKeyId(made, spec.authorityKeyId, issuerCertificate);
  addExtendedKeyUsage(made, spec.extendedKeyUsage);
  const Key& signingKey = issuer != nullptr ? issuer->key : key;
  check(X509_sign(made, signingKey.get(), EVP_sha256()) > 0, "sign certificate");
  return Issued{certificate, key};
}

CertSpec rootSpec(const ChainNames& names) {
  CertSpec spec;
  spec.subject = chainName(names, names.rootCaName, false);
  spec.serial = names.rootSerial;
  spec.basicConstraints = BasicConstraintsSpec{true, -1, false};
  spec.keyUsage = KeyUsageSpec{KU_KEY_CERT_SIGN | KU_CRL_SIGN, false};
  return spec;
}

CertSpec intermediateSpec(const ChainNames& names) {
  CertSpec spec;
  spec.subject = chainName(names, names.codeSigningCaName, false);
  spec.basicConstraints = BasicConstraintsSpec{true, 0, false};
  spec.keyUsage = KeyUsageSpec{KU_KEY_CERT_SIGN | KU_CRL_SIGN, false};
  return spec;
}

CertSpec signerSpec(const ChainNames& names) {
  CertSpec spec;
  spec.subject = chainName(names, names.organisation, true);
  spec.basicConstraints = BasicConstraintsSpec{false, -1, false};
  spec.keyUsage = KeyUsageSpec{KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION, false};
  return spec;
}

const ChainKeys& sharedKeys() {
  static const ChainKeys keys = freshKeys();
  return keys;
}

ChainKeys freshKeys() { return ChainKeys{generateKey(), generateKey(), generateKey()}; }

Chain makeChain(const ChainNames& names, const ChainKeys& keys) {
  Chain chain;
  chain.root = issue(rootSpec(names), keys.root);
  chain.intermediate = issue(intermediateSpec(names), keys.intermediate, &chain.root);
  chain.signer = issue(signerSpec(names), keys.signer, &chain.intermediate);
  return chain;
}

}  // namespace testpki

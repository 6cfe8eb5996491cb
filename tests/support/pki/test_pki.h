// The test signing kit: makes RSA keys, X.509 certificates with exactly the names,
// string types and extensions a test asks for, the three-certificate signing chain the
// file-trust restrictions expect (root CA, code-signing intermediate CA, signer), look-alike
// chains with fresh keys, and PKCS #7 signatures with a chosen signing time. Built on the
// OpenSSL C API, never the openssl command, whose configuration forces UTF8String names and
// critical constraints. Any thread may call it; the shared keys are made once per process.
#pragma once

#include <openssl/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testpki {

using Key = std::shared_ptr<EVP_PKEY>;
using Certificate = std::shared_ptr<X509>;

// Seconds since 1970 (UTC) of the kit's default validity period.
constexpr int64_t kDefaultNotBefore = 1577836800;  // 2020-01-01T00:00:00Z
constexpr int64_t kDefaultNotAfter = 2524607999;   // 2049-12-31T23:59:59Z

// A fresh RSA key pair.
Key generateKey(int bits = 2048);

enum class StringType { kPrintable, kUtf8 };

// One attribute of a name, e.g. {NID_organizationName, "Maker"}.
struct NameEntry {
  int nid;
  std::string value;
  StringType type = StringType::kPrintable;
};
using Name = std::vector<NameEntry>;

// How a key identifier extension is written.
struct KeyId {
  enum class Mode { kHash, kAbsent, kExplicit };
  // kHash: SHA-1 of the key's subjectPublicKey bits (for an authority identifier, of the
  // issuer's key); kExplicit: `bytes`.
  Mode mode = Mode::kHash;
  std::vector<uint8_t> bytes;
};

struct BasicConstraintsSpec {
  bool ca = false;
  // Negative: no pathLenConstraint.
  int pathLength = -1;
  bool critical = false;
};

struct KeyUsageSpec {
  // KU_* bits of <openssl/x509v3.h>.
  uint32_t bits = 0;
  bool critical = false;
};

// Everything a made certificate carries besides its keys.
struct CertSpec {
  Name subject;
  // Serial number magnitude; empty: 8 random bytes.
  std::vector<uint8_t> serial;
  int64_t notBefore = kDefaultNotBefore;
  int64_t notAfter = kDefaultNotAfter;
  std::optional<BasicConstraintsSpec> basicConstraints;
  std::optional<KeyUsageSpec> keyUsage;
  KeyId subjectKeyId;
  KeyId authorityKeyId;
  // Extended key usage purposes (NIDs such as NID_code_sign); none when empty.
  std::vector<int> extendedKeyUsage;
};

// A certificate and the private key of its subject.
struct Issued {
  Certificate certificate;
  Key key;
};

// Makes a certificate of spec for key, signed by issuer, or self-signed without one.
Issued issue(const CertSpec& spec, const Key& key, const Issued* issuer = nullptr);

// The names and root serial number a chain is made with.
struct ChainNames {
  std::string organisation;
  std::string rootCaName;
  std::string codeSigningCaName;
  std::string signingUnit;
  // Magnitude of the root's serial number (16 bytes, first byte 0x01 to 0x7F).
  std::vector<uint8_t> rootSerial;
};

// Specs that meet the restrictions: PrintableString names, non-critical basic
// constraints and key usage, hash key identifiers.
CertSpec rootSpec(const ChainNames& names);          // O, CN=root; CA, no path limit
CertSpec intermediateSpec(const ChainNames& names);  // O, CN=intermediate; CA, path 0
CertSpec signerSpec(const ChainNames& names);        // O, OU=unit, CN=O; end entity

struct ChainKeys {
  Key root;
  Key intermediate;
  Key signer;
};
// Keys made once per process and shared by every chain made with them.
const ChainKeys& sharedKeys();
// Three new keys, for a look-alike chain.
ChainKeys freshKeys();

struct Chain {
  Issued root;
  Issued intermediate;
  Issued signer;
};
// The chain of the three default specs, with keys.
Chain makeChain(const ChainNames& names, const ChainKeys& keys = sharedKeys());

struct SignOptions {
  // The signing-time attribute; without one the signature has no signed attributes.
  std::optional<int64_t> signingTime;
  // The certificates the message carries.
  std::vector<Certificate> certificates;
  // Content left out of the message (detached) or carried in it.
  bool detached = true;
  // Identify the signer by subject key identifier instead of issuer and serial number.
  bool signerByKeyId = false;
};
// The signer and intermediate certificates, as a signature normally carries them.
std::vector<Certificate> carriedCertificates(const Chain& chain);
// A DER PKCS #7 SignedData over content, signed with SHA-256 by signer.
std::vector<uint8_t> sign(const std::vector<uint8_t>& content, const Issued& signer,
                          const SignOptions& options);

// DER and PEM forms of a certificate.
std::vector<uint8_t> toDer(const Certificate& certificate);
std::string toPem(const Certificate& certificate);
// Base64 text of bytes, on one line.
std::string toBase64(const std::vector<uint8_t>& bytes);
// Writes bytes to path, replacing the file; throws std::runtime_error on failure.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
void writeFile(const std::string& path, const std::string& text);

}  // namespace testpki

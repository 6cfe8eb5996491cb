// The three certificate extensions the restrictions look at, as records that hold either
// a certificate's actual extension or an expectation: basic constraints, key usage and the
// authority and subject key identifiers. Each record is absent until loaded from a
// certificate that carries the extension or set as an expectation. Plain values used by
// one thread at a time.
#pragma once

#include <openssl/types.h>

#include <cstddef>
#include <cstdint>

#include "filetrust/byte_array.h"
#include "filetrust/sha1.h"

namespace gfs {

// Extension 2.5.29.19.
struct CBasicConstraints {
  enum class SubjectType { kCertificateAuthority, kEndEntity };
  // maxPathLength of a CA without a limit, and of an end entity.
  static constexpr int32_t kNoPathLimit = -1;
  static constexpr int32_t kEndEntityPathLength = -2;

  // Fills the record from the certificate's first basic-constraints extension.
  void load(const X509* certificate);

  bool absent = true;
  bool critical = false;
  SubjectType subjectType = SubjectType::kEndEntity;
  int32_t maxPathLength = kEndEntityPathLength;
};

// Extension 2.5.29.15; of its usage bits only these five are represented.
struct CKeyUsage {
  // Fills the record from the certificate's first key-usage extension.
  void load(const X509* certificate);

  bool absent = true;
  bool critical = false;
  bool keyCertSign = false;
  bool cRLSign = false;
  bool digitalSignature = false;
  bool nonRepudiation = false;
  bool keyEncipherment = false;
};

// Extension 2.5.29.35 (authority) or 2.5.29.14 (subject).
struct CKeyIdentifier {
  enum class Which { kAuthority = 0, kSubject = 1 };
  // kBytes: the identifier is `bytes`; kSha1OfKey: the SHA-1 of the key concerned.
  enum class Kind { kBytes = 0, kSha1OfKey = 1 };

  // Fills the record (kind kBytes) from the certificate's first such extension; an
  // authority identifier without a keyIdentifier field is present and empty.
  void load(const X509* certificate, Which which);

  // The SHA-1 of the subjectPublicKey bits of key (RFC 5280 4.2.1.2, method 1).
  static CSha1 calcSha1OfKey(EVP_PKEY* key);
  // The same, from the DER SubjectPublicKeyInfo of a key.
  static CSha1 calcSha1OfKeyInfo(const uint8_t* der, size_t length);
  // The same for the key of certificate, from the bits the certificate holds (no encoding
  // of the key).
  static CSha1 calcSha1OfCertificateKey(const X509* certificate);

  bool absent = true;
  bool critical = false;
  Kind kind = Kind::kBytes;
  CByteArray bytes;
};

}  // namespace gfs

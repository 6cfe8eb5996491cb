// CCert is one X.509 certificate of the toolkit, with its fields read once into a cache
// in the form of a CCertRestriction. A certificate loaded from memory owns its toolkit
// object; one taken from a list borrows the list's object and is valid while the list
// lives. Every accessor of an empty CCert throws no_value_error. One thread at a time.
#pragma once

#include <openssl/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "filetrust/distinguished_name.h"
#include "filetrust/restrictions.h"
#include "filetrust/scoped_handle.h"
#include "filetrust/sha1.h"

namespace gfs {

class CCert {
 public:
  // An empty certificate.
  CCert();
  // Borrows certificate, which its owner keeps alive.
  explicit CCert(X509* certificate);
  CCert(const CCert&) = delete;
  CCert& operator=(const CCert&) = delete;
  CCert(CCert&&) = default;
  CCert& operator=(CCert&&) = default;

  // Loads the DER certificate of length bytes at der within the toolkit context (null:
  // the default one), replacing what this object held.
  void loadFromMemory(OSSL_LIB_CTX* context, const uint8_t* der, size_t length);
  // The subject name as an RFC 2253 string.
  std::u16string getLdapNameString() const;
  // True when time (seconds since 1970, UTC) lies before notBefore or after notAfter.
  bool isExpired(int64_t time) const;
  // A new reference to the certificate's public key; RSA and DSA keys only.
  CScopedHandle<EVP_PKEY> getPublicKey() const;
  // The subject name.
  const CDistinguishedName& getSubjectDN() const;
  // The issuer name.
  const CDistinguishedName& getIssuerDN() const;
  // Every field the restrictions test, as a restriction record.
  const CCertRestriction& getCertFields() const;
  // The SHA-1 of the certificate's subjectPublicKey bits, which key identifiers are
  // checked against.
  const CSha1& getKeySha1() const;
  // Returns when the certificate's signature verifies with issuerKey; throws
  // bad_cert_error when it does not.
  void verifySignature(EVP_PKEY* issuerKey) const;
  // The toolkit certificate, or null when empty.
  X509* get() const { return certificate_.get(); }

 private:
  // The certificate's fields and its key's SHA-1, each read on first need.
  struct CCache {
    void populate(const X509* certificate);

    bool valid = false;
    CCertRestriction fields;
    CSha1 keySha1;
  };

  X509* require(const char16_t* label) const;
  const CCertRestriction& fields(const char16_t* label) const;

  CScopedHandle<X509> certificate_;
  mutable CCache cache_;
};

}  // namespace gfs

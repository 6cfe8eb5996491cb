// CCertRestriction states what one certificate of a signing chain must look like: serial
// number, subject and issuer names, basic constraints, key usage and key identifiers. The
// same record holds a certificate's actual fields, so a restriction is met by comparing
// two records. The built-in list has one restriction each for the root CA, the
// code-signing intermediate CA and the signing certificate. Plain values; one thread.
#pragma once

#include <openssl/types.h>

#include <string>
#include <vector>

#include "filetrust/byte_array.h"
#include "filetrust/distinguished_name.h"
#include "filetrust/extensions.h"
#include "filetrust/sha1.h"
#include "filetrust/trust_settings.h"

namespace gfs {

class CCert;

class CCertRestriction {
 public:
  // A restriction without expectations, which every certificate meets.
  CCertRestriction() = default;

  // Each setter copies one expectation in; each getter copies it out.
  void setSerial(const CByteArray& serial) { serial_ = serial; }
  void setIssuer(const CDistinguishedName& issuer) { issuer_ = issuer; }
  void setSubject(const CDistinguishedName& subject) { subject_ = subject; }
  const CDistinguishedName& getIssuer() const { return issuer_; }
  const CDistinguishedName& getSubject() const { return subject_; }
  void setBasicConstraints(const CBasicConstraints& value) { basicConstraints_ = value; }
  void setKeyUsage(const CKeyUsage& value) { keyUsage_ = value; }
  void setAuthorityKeyId(const CKeyIdentifier& value) { authorityKeyId_ = value; }
  void setSubjectKeyId(const CKeyIdentifier& value) { subjectKeyId_ = value; }

  // True when the certificate fields in actual meet every expectation of this
  // restriction; key identifiers of kind kSha1OfKey stand for issuerKeySha1 (authority)
  // and ownKeySha1 (subject), the SHA-1 values of the keys' subjectPublicKey bits. An
  // unset value stands for no key: it meets no identifier of the other kind.
  bool matches(const CCertRestriction& actual, const CSha1& issuerKeySha1,
               const CSha1& ownKeySha1) const;
  // Drops every expectation.
  void clear();

 private:
  CByteArray serial_;
  CDistinguishedName issuer_;
  CDistinguishedName subject_;
  CBasicConstraints basicConstraints_;
  CKeyUsage keyUsage_;
  CKeyIdentifier authorityKeyId_;
  CKeyIdentifier subjectKeyId_;
};

// Finds the one restriction of list that applies to certificate: those whose subject AVAs
// all occur in its subject, narrowed by issuer when several do. False (out cleared) when
// none or several remain.
bool findRestriction(const std::vector<CCertRestriction>& list, const CCert& certificate,
                     CCertRestriction& out);

// Appends the restrictions of the root CA, the code-signing intermediate CA and the
// signer, in that order; the signer also carries extraOrgUnit as a second OU when it is
// not empty. All names are PrintableString AVAs.
void buildDefaultRestrictions(std::vector<CCertRestriction>& list,
                              const std::u16string& extraOrgUnit,
                              const TrustSettings& settings = builtinTrustSettings());

}  // namespace gfs

/*
 * Selects the restriction that applies to a certificate, compares the two field by field, and
 * builds the built-in list. findRestriction chooses an entry by name only; matches on that entry
 * then decides whether the certificate meets it. An expectation marked absent is not compared,
 * whereas a field absent from the certificate fails a present expectation. A key identifier may
 * stand for the SHA-1 of a key, which matches resolves with the digests it is given, so the
 * built-in entries carry no key bytes.
 */
#include "filetrust/restrictions.h"

#include "filetrust/certificate.h"
#include "filetrust/sha1.h"

namespace gfs {
namespace {

using Kind = CKeyIdentifier::Kind;

// Values must be equal, not merely within a bound: an expected path length of 1 refuses a
// certificate that states 0.
bool basicConstraintsMeet(const CBasicConstraints& expected, const CBasicConstraints& actual) {
  if (expected.absent) return true;
  return !actual.absent && actual.critical == expected.critical &&
         actual.subjectType == expected.subjectType &&
         actual.maxPathLength == expected.maxPathLength;
}

// Flags are compared in both directions, so a usage the certificate has beyond the expected ones
// fails just as a missing one does.
bool keyUsageMeets(const CKeyUsage& expected, const CKeyUsage& actual) {
  if (expected.absent) return true;
  return !actual.absent && actual.critical == expected.critical &&
         actual.keyCertSign == expected.keyCertSign && actual.cRLSign == expected.cRLSign &&
         actual.digitalSignature == expected.digitalSignature &&
         actual.nonRepudiation == expected.nonRepudiation &&
         actual.keyEncipherment == expected.keyEncipherment;
}

// A kSha1OfKey side stands for keySha1, against which the other side's bytes must be
// exactly that digest.
bool keyIdentifierMeets(const CKeyIdentifier& expected, const CKeyIdentifier& actual,
                        const CSha1& keySha1) {
  if (expected.absent) return true;
  if (actual.absent) return false;
  if (expected.kind == Kind::kSha1OfKey && actual.kind == Kind::kSha1OfKey) return true;
  if (expected.kind == Kind::kBytes && actual.kind == Kind::kBytes) {
    return expected.bytes == actual.bytes;
  }
  // Exactly one side holds bytes at this point, since the equal kinds were settled above.
  const CByteArray& listed = expected.kind == Kind::kBytes ? expected.bytes : actual.bytes;
  // The length is tested first because the CSha1 constructor below gets a bare pointer and cannot
  // tell how many bytes are there.
  if (listed.length() != CSha1::kSize || !keySha1.isSet()) return false;
  return CSha1(listed.data()) == keySha1;
}

CBasicConstraints basicConstraints(CBasicConstraints::SubjectType type, int32_t pathLength) {
  CBasicConstraints value;
  value.absent = false;
  value.subjectType = type;
  value.maxPathLength = pathLength;
  return value;
}

CKeyUsage caKeyUsage() {
  CKeyUsage value;
  value.absent = false;
  value.keyCertSign = true;
  value.cRLSign = true;
  return value;
}

CKeyUsage signerKeyUsage() {
  CKeyUsage value;
  value.absent = false;
  value.digitalSignature = true;
  value.nonRepudiation = true;
  return value;
}

CKeyIdentifier sha1OfKey() {
  CKeyIdentifier value;
  value.absent = false;
  value.kind = Kind::kSha1OfKey;
  return value;
}

// One restriction of the built-in chain, whose subject key identifier is the SHA-1 of
// its own key.
CCertRestriction chainRestriction(const CDistinguishedName& subject,
                                  const CDistinguishedName& issuer,
                                  const CBasicConstraints& constraints, const CKeyUsage& usage,
                                  const CKeyIdentifier& authorityKeyId) {
  CCertRestriction entry;
  entry.setSubject(subject);
  entry.setIssuer(issuer);
  entry.setBasicConstraints(constraints);
  entry.setKeyUsage(usage);
  entry.setAuthorityKeyId(authorityKeyId);
  entry.setSubjectKeyId(sha1OfKey());
  return entry;
}

}  // namespace

// Names are compared one way: the certificate may have more AVAs than the restriction, not fewer.
// An expected O alone is met by a subject with O and CN, but an expected O and CN is not met by O
// alone.
bool CCertRestriction::matches(const CCertRestriction& actual, const CSha1& issuerKeySha1,
                               const CSha1& ownKeySha1) const {
  return serial_.matches(actual.serial_) && actual.subject_.includesAll(subject_) &&
         actual.issuer_.includesAll(issuer_) &&
         basicConstraintsMeet(basicConstraints_, actual.basicConstraints_) &&
         keyUsageMeets(keyUsage_, actual.keyUsage_) &&
         keyIdentifierMeets(authorityKeyId_, actual.authorityKeyId_, issuerKeySha1) &&
         keyIdentifierMeets(subjectKeyId_, actual.subjectKeyId_, ownKeySha1);
}

void CCertRestriction::clear() {
  serial_ = CByteArray();
  issuer_.clear();
  subject_.clear();
  basicConstraints_ = CBasicConstraints();
  keyUsage_ = CKeyUsage();
  authorityKeyId_ = CKeyIdentifier();
  subjectKeyId_ = CKeyIdentifier();
}

bool findRestriction(const std::vector<CCertRestriction>& list, const CCert& certificate,
                     CCertRestriction& out) {
  const CDistinguishedName& subject = certificate.getSubjectDN();
  std::vector<const CCertRestriction*> candidates;
  for (const CCertRestriction& restriction : list) {
    if (subject.includesAll(restriction.getSubject())) candidates.push_back(&restriction);
  }
  // The issuer is consulted only to break a tie. A single candidate with the wrong issuer is still
  // returned, and matches refuses it afterwards.
  if (candidates.size() > 1) {
    const CDistinguishedName& issuer = certificate.getIssuerDN();
    std::vector<const CCertRestriction*> byIssuer;
    for (const CCertRestriction* candidate : candidates) {
      if (issuer.includesAll(candidate->getIssuer())) byIssuer.push_back(candidate);
    }
    candidates.swap(byIssuer);
  }
  // Two entries with the same subject but different issuers leave one candidate and succeed; two
  // with the same subject and issuer leave two and fail.
  if (candidates.size() != 1) {
    out.clear();
    return false;
  }
  out = *candidates.front();
  return true;
}

// Entries are appended, so running this twice on one list with the same arguments gives
// duplicates, and findRestriction then finds no single entry for these certificates.
void buildDefaultRestrictions(std::vector<CCertRestriction>& list,
                              const std::u16string& extraOrgUnit,
                              const TrustSettings& settings) {
  using SubjectType = CBasicConstraints::SubjectType;
  CDistinguishedName root;
  root.addOrg(settings.organisation);
  root.addCommonName(settings.rootCaName);
  CDistinguishedName codeSigningCa;
  codeSigningCa.addOrg(settings.organisation);
  codeSigningCa.addCommonName(settings.codeSigningCaName);
  CDistinguishedName signer;
  signer.addOrg(settings.organisation);
  signer.addOrgUnit(settings.signingUnit);
  if (!extraOrgUnit.empty()) signer.addOrgUnit(extraOrgUnit);
  signer.addCommonName(settings.organisation);

  // Built on a copy and swapped in, so a failure leaves the caller's list as it was.
  std::vector<CCertRestriction> built = list;
  // The root names itself as issuer, and its authority key identifier is left without an
  // expectation.
  CCertRestriction rootEntry = chainRestriction(
      root, root,
      basicConstraints(SubjectType::kCertificateAuthority, CBasicConstraints::kNoPathLimit),
      caKeyUsage(), CKeyIdentifier());
  // Only the root is tied to a serial number; the other two entries accept whatever serial the
  // certificate has.
  rootEntry.setSerial(CByteArray(settings.rootSerial.data(), settings.rootSerial.size()));
  built.push_back(rootEntry);
  // Path length 0 means that this CA may issue signing certificates but no further CA below it.
  built.push_back(chainRestriction(codeSigningCa, root,
                                   basicConstraints(SubjectType::kCertificateAuthority, 0),
                                   caKeyUsage(), sha1OfKey()));
  built.push_back(chainRestriction(
      signer, codeSigningCa,
      basicConstraints(SubjectType::kEndEntity, CBasicConstraints::kEndEntityPathLength),
      signerKeyUsage(), sha1OfKey()));
  // Swapping vectors does not throw, so the caller sees either all three new entries or none.
  list.swap(built);
}

}  // namespace gfs

#include "filetrust/restrictions.h"

#include "filetrust/certificate.h"
#include "filetrust/sha1.h"

namespace gfs {
namespace {

using Kind = CKeyIdentifier::Kind;

bool basicConstraintsMeet(const CBasicConstraints& expected, const CBasicConstraints& actual) {
  if (expected.absent) return true;
  return !actual.absent && actual.critical == expected.critical &&
         actual.subjectType == expected.subjectType &&
         actual.maxPathLength == expected.maxPathLength;
}

bool keyUsageMeets(const CKeyUsage& expected, const CKeyUsage& actual) {
  if (expected.absent) return true;
  return !actual.absent && actual.critical == expected.critical &&
         actual.keyCertSign == expected.keyCertSign && actual.cRLSign == expected.cRLSign &&
         actual.digitalSignature == expected.digitalSignature &&
         actual.nonRepudiation == expected.nonRepudiation &&
         actual.keyEncipherment == expected.keyEncipherment;
}

// A kSha1OfKey side stands for the SHA-1 of key, against which the other side's bytes
// must be exactly that digest.
bool keyIdentifierMeets(const CKeyIdentifier& expected, const CKeyIdentifier& actual,
                        EVP_PKEY* key) {
  if (expected.absent) return true;
  if (actual.absent) return false;
  if (expected.kind == Kind::kSha1OfKey && actual.kind == Kind::kSha1OfKey) return true;
  if (expected.kind == Kind::kBytes && actual.kind == Kind::kBytes) {
    return expected.bytes == actual.bytes;
  }
  const CByteArray& listed = expected.kind == Kind::kBytes ? expected.bytes : actual.bytes;
  if (listed.length() != CSha1::kSize || key == nullptr) return false;
  return CSha1(listed.data()) == CKeyIdentifier::calcSha1OfKey(key);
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

}  // namespace

bool CCertRestriction::matches(const CCertRestriction& actual, EVP_PKEY* issuerKey,
                               EVP_PKEY* ownKey) const {
  return serial_.matches(actual.serial_) && actual.subject_.includesAll(subject_) &&
         actual.issuer_.includesAll(issuer_) &&
         basicConstraintsMeet(basicConstraints_, actual.basicConstraints_) &&
         keyUsageMeets(keyUsage_, actual.keyUsage_) &&
         keyIdentifierMeets(authorityKeyId_, actual.authorityKeyId_, issuerKey) &&
         keyIdentifierMeets(subjectKeyId_, actual.subjectKeyId_, ownKey);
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
  if (candidates.size() > 1) {
    const CDistinguishedName& issuer = certificate.getIssuerDN();
    std::vector<const CCertRestriction*> byIssuer;
    for (const CCertRestriction* candidate : candidates) {
      if (issuer.includesAll(candidate->getIssuer())) byIssuer.push_back(candidate);
    }
    candidates.swap(byIssuer);
  }
  if (candidates.size() != 1) {
    out.clear();
    return false;
  }
  out = *candidates.front();
  return true;
}

void buildDefaultRestrictions(std::vector<CCertRestriction>& list,
                              const std::u16string& extraOrgUnit,
                              const TrustSettings& settings) {
  using SubjectType = CBasicConstraints::SubjectType;
  std::vector<CCertRestriction> built;
  CDistinguishedName subject;
  CDistinguishedName issuer;
  CCertRestriction entry;

  subject.addOrg(settings.organisation);
  subject.addCommonName(settings.rootCaName);
  entry.setSerial(CByteArray(settings.rootSerial.data(), settings.rootSerial.size()));
  entry.setSubject(subject);
  entry.setIssuer(subject);
  entry.setBasicConstraints(
      basicConstraints(SubjectType::kCertificateAuthority, CBasicConstraints::kNoPathLimit));
  entry.setKeyUsage(caKeyUsage());
  entry.setSubjectKeyId(sha1OfKey());
  built.push_back(entry);
  issuer = subject;

  entry.clear();
  subject.clear();
  subject.addOrg(settings.organisation);
  subject.addCommonName(settings.codeSigningCaName);
  entry.setSubject(subject);
  entry.setIssuer(issuer);
  entry.setBasicConstraints(basicConstraints(SubjectType::kCertificateAuthority, 0));
  entry.setKeyUsage(caKeyUsage());
  entry.setAuthorityKeyId(sha1OfKey());
  entry.setSubjectKeyId(sha1OfKey());
  built.push_back(entry);
  issuer = subject;

  entry.clear();
  subject.clear();
  subject.addOrg(settings.organisation);
  subject.addOrgUnit(settings.signingUnit);
  if (!extraOrgUnit.empty()) subject.addOrgUnit(extraOrgUnit);
  subject.addCommonName(settings.organisation);
  entry.setSubject(subject);
  entry.setIssuer(issuer);
  entry.setBasicConstraints(
      basicConstraints(SubjectType::kEndEntity, CBasicConstraints::kEndEntityPathLength));
  entry.setKeyUsage(signerKeyUsage());
  entry.setAuthorityKeyId(sha1OfKey());
  entry.setSubjectKeyId(sha1OfKey());
  built.push_back(entry);

  // Appended in one step, so a failure leaves the caller's list as it was.
  built.insert(built.begin(), list.begin(), list.end());
  list.swap(built);
}

}  // namespace gfs

// Certificate restrictions: which chain certificates meet the built-in expectations.
#include <gtest/gtest.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include <string>
#include <vector>

#include "filetrust/certificate.h"
#include "filetrust/restrictions.h"
#include "test_chain.h"
#include "test_pki.h"

namespace {

using filetrust_test::testChainNames;

class Restrictions : public ::testing::Test {
 protected:
  Restrictions()
      : names(testChainNames()),
        chain(testpki::makeChain(names)),
        settings(filetrust_test::trustSettingsFor(names, chain.root)) {
    gfs::buildDefaultRestrictions(restrictions, u"", settings);
  }

  // True when certificate, issued by issuer, meets the one restriction that applies.
  bool meets(const testpki::Issued& certificate, const testpki::Issued& issuer) const {
    const gfs::CCert cert(certificate.certificate.get());
    gfs::CCertRestriction applying;
    if (!gfs::findRestriction(restrictions, cert, applying)) return false;
    return applying.matches(cert.getCertFields(),
                            gfs::CCert(issuer.certificate.get()).getKeySha1(), cert.getKeySha1());
  }

  testpki::Issued signerFrom(const testpki::CertSpec& spec) const {
    return testpki::issue(spec, testpki::sharedKeys().signer, &chain.intermediate);
  }

  const testpki::ChainNames names;
  const testpki::Chain chain;
  const gfs::TrustSettings settings;
  std::vector<gfs::CCertRestriction> restrictions;
};

TEST_F(Restrictions, TheKitsChainMeetsThem) {
  ASSERT_EQ(restrictions.size(), 3u);
  EXPECT_TRUE(meets(chain.root, chain.root));
  EXPECT_TRUE(meets(chain.intermediate, chain.root));
  EXPECT_TRUE(meets(chain.signer, chain.intermediate));
}

TEST_F(Restrictions, SignerVariants) {
  using testpki::CertSpec;
  const CertSpec good = testpki::signerSpec(names);
  struct Case {
    const char* what;
    CertSpec spec;
    bool meets;
  };
  std::vector<Case> cases;
  const auto variant = [&](const char* what, bool expected, auto change) {
    CertSpec spec = good;
    change(spec);
    cases.push_back({what, spec, expected});
  };
  variant("UTF8String names", false, [](CertSpec& s) {
    for (auto& entry : s.subject) entry.type = testpki::StringType::kUtf8;
  });
  variant("common name in other case", false,
          [](CertSpec& s) { s.subject.back().value = "test maker"; });
  variant("key usage adds keyEncipherment", false,
          [](CertSpec& s) { s.keyUsage->bits |= KU_KEY_ENCIPHERMENT; });
  variant("key usage critical", false, [](CertSpec& s) { s.keyUsage->critical = true; });
  variant("key usage absent", false, [](CertSpec& s) { s.keyUsage.reset(); });
  variant("basic constraints critical", false,
          [](CertSpec& s) { s.basicConstraints->critical = true; });
  variant("basic constraints absent", false, [](CertSpec& s) { s.basicConstraints.reset(); });
  variant("basic constraints CA", false, [](CertSpec& s) { s.basicConstraints->ca = true; });
  variant("19-byte subject key identifier", false, [](CertSpec& s) {
    s.subjectKeyId = {testpki::KeyId::Mode::kExplicit, std::vector<uint8_t>(19, 0xAB)};
  });
  variant("subject key identifier absent", false,
          [](CertSpec& s) { s.subjectKeyId.mode = testpki::KeyId::Mode::kAbsent; });
  variant("authority key identifier of another key", false, [](CertSpec& s) {
    s.authorityKeyId = {testpki::KeyId::Mode::kExplicit, std::vector<uint8_t>(20, 0x01)};
  });
  variant("an extra OU", true, [&](CertSpec& s) {
    s.subject.insert(s.subject.begin() + 2, {NID_organizationalUnitName, "Extra Unit"});
  });
  variant("an extra country", true,
          [](CertSpec& s) { s.subject.insert(s.subject.begin(), {NID_countryName, "US"}); });
  variant("other key usage bits", true,
          [](CertSpec& s) { s.keyUsage->bits |= KU_DATA_ENCIPHERMENT | KU_KEY_AGREEMENT; });
  variant("code-signing purpose", true,
          [](CertSpec& s) { s.extendedKeyUsage = {NID_code_sign}; });
  for (const Case& c : cases) EXPECT_EQ(meets(signerFrom(c.spec), chain.intermediate), c.meets) << c.what;
}

TEST_F(Restrictions, IntermediateAndRootVariants) {
  testpki::CertSpec longPath = testpki::intermediateSpec(names);
  longPath.basicConstraints->pathLength = 1;
  testpki::CertSpec noPathLimit = testpki::intermediateSpec(names);
  noPathLimit.basicConstraints->pathLength = -1;
  for (const testpki::CertSpec& spec : {longPath, noPathLimit}) {
    EXPECT_FALSE(meets(testpki::issue(spec, testpki::sharedKeys().intermediate, &chain.root),
                       chain.root));
  }
  testpki::CertSpec otherSerial = testpki::rootSpec(names);
  otherSerial.serial.back() ^= 1;
  const testpki::Issued otherRoot = testpki::issue(otherSerial, testpki::sharedKeys().root);
  EXPECT_FALSE(meets(otherRoot, otherRoot));
  // Issued directly by the root, a signer's issuer is not the intermediate's name.
  EXPECT_FALSE(meets(testpki::issue(testpki::signerSpec(names), testpki::sharedKeys().signer,
                                    &chain.root),
                     chain.root));
}

TEST_F(Restrictions, AnExtraOrgUnitIsRequiredWhenGiven) {
  std::vector<gfs::CCertRestriction> withExtra;
  gfs::buildDefaultRestrictions(withExtra, u"Extra Unit", settings);
  testpki::CertSpec extraSpec = testpki::signerSpec(names);
  extraSpec.subject.insert(extraSpec.subject.begin() + 2,
                           {NID_organizationalUnitName, "Extra Unit"});
  const testpki::Issued extra = signerFrom(extraSpec);
  restrictions.swap(withExtra);
  EXPECT_TRUE(meets(extra, chain.intermediate));
  EXPECT_FALSE(meets(chain.signer, chain.intermediate));
}

TEST_F(Restrictions, FindRestrictionNeedsExactlyOneCandidate) {
  const gfs::CCert signer(chain.signer.certificate.get());
  gfs::CCertRestriction found;
  EXPECT_FALSE(gfs::findRestriction({}, signer, found));

  // Two restrictions for the same subject are told apart by issuer.
  gfs::CDistinguishedName organisation;
  organisation.addOrg(u"Test Maker");
  gfs::CDistinguishedName rightIssuer;
  rightIssuer.addCommonName(u"Test Maker Code Signing CA");
  gfs::CDistinguishedName wrongIssuer;
  wrongIssuer.addCommonName(u"Elsewhere");
  gfs::CCertRestriction byRightIssuer;
  byRightIssuer.setSubject(organisation);
  byRightIssuer.setIssuer(rightIssuer);
  gfs::CCertRestriction byWrongIssuer = byRightIssuer;
  byWrongIssuer.setIssuer(wrongIssuer);
  ASSERT_TRUE(gfs::findRestriction({byWrongIssuer, byRightIssuer}, signer, found));
  EXPECT_TRUE(found.getIssuer().includesAll(rightIssuer));

  found = byRightIssuer;
  EXPECT_FALSE(gfs::findRestriction({byRightIssuer, byRightIssuer}, signer, found));
  EXPECT_EQ(found.getSubject().length(), 0) << "cleared";
  EXPECT_FALSE(gfs::findRestriction({byWrongIssuer, byWrongIssuer}, signer, found));

  // An empty restriction matches every certificate.
  EXPECT_TRUE(
      gfs::CCertRestriction().matches(signer.getCertFields(), gfs::CSha1(), gfs::CSha1()));
}

TEST_F(Restrictions, BuildingAppendsToTheList) {
  std::vector<gfs::CCertRestriction> list(1);
  gfs::buildDefaultRestrictions(list, u"", settings);
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1].getSubject().getLdapNameString(), u"CN=Test Maker Root CA,O=Test Maker");
  EXPECT_EQ(list[3].getIssuer().getLdapNameString(),
            u"CN=Test Maker Code Signing CA,O=Test Maker");
}

}  // namespace

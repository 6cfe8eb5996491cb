// Certificate wrappers: loading, validity, keys, signatures, extensions and lists.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <string>
#include <vector>

#include "filetrust/cert_list.h"
#include "filetrust/certificate.h"
#include "filetrust/errors.h"
#include "filetrust/extensions.h"
#include "test_chain.h"
#include "test_pki.h"

namespace {

using filetrust_test::testChainNames;

// Builds a chain of root, intermediate and signer for each test. The chain is const; tests that
// need other properties issue a further certificate under the intermediate or the root.
class Certificate : public ::testing::Test {
 protected:
  Certificate() : chain(testpki::makeChain(testChainNames())) {}

  const testpki::Chain chain;
};

TEST_F(Certificate, LoadsDerAndRefusesUndecodableBytes) {
  const std::vector<uint8_t> der = testpki::toDer(chain.signer.certificate);
  gfs::CCert certificate;
  certificate.loadFromMemory(nullptr, der.data(), der.size());
  EXPECT_EQ(certificate.getLdapNameString(), u"CN=Test Maker,OU=Test Signing Unit,O=Test Maker");
  EXPECT_EQ(certificate.getIssuerDN().getLdapNameString(),
            u"CN=Test Maker Code Signing CA,O=Test Maker");

  const std::vector<uint8_t> garbage = {0x30, 0x03, 0x02, 0x01};
  try {
    certificate.loadFromMemory(nullptr, garbage.data(), garbage.size());
    ADD_FAILURE() << "not a certificate";
  } catch (const gfs::bad_data_error& e) {
    // rfind with position 0 tests for a prefix, which leaves the status digits after 0x open.
    EXPECT_EQ(e.wideWhat().rfind(u"CCert::loadFromMemory(): C_SetCertBER() failed: 0x", 0), 0u);
  }
  // The three parts are CN, OU and O of the signer loaded first. A load must therefore replace the
  // held certificate only after decoding has succeeded.
  EXPECT_EQ(certificate.getSubjectDN().length(), 3) << "a failed load keeps the old certificate";
}

// Each accessor must throw no_value_error with its own name in the message. A different exception
// type would leave the try block and fail the test.
TEST_F(Certificate, EveryAccessorOfAnEmptyCertificateThrowsNoValue) {
  const gfs::CCert empty;
  const struct {
    std::u16string label;
    std::function<void()> call;
  } accessors[] = {
      {u"CCert::getLdapNameString()", [&] { empty.getLdapNameString(); }},
      {u"CCert::isExpired()", [&] { empty.isExpired(0); }},
      {u"CCert::getPublicKey()", [&] { empty.getPublicKey(); }},
      {u"CCert::getSubjectDN()", [&] { empty.getSubjectDN(); }},
      {u"CCert::getIssuerDN()", [&] { empty.getIssuerDN(); }},
      {u"CCert::getCertFields()", [&] { empty.getCertFields(); }},
      {u"CCert::verifySignature()", [&] { empty.verifySignature(nullptr); }},
  };
  for (const auto& accessor : accessors) {
    try {
      accessor.call();
      ADD_FAILURE() << "no certificate";
    } catch (const gfs::no_value_error& e) {
      EXPECT_EQ(e.wideWhat(), accessor.label + u": certificate not set.");
    }
  }
}

// isExpired answers whether a time lies outside the validity period, so it is also true before
// notBefore. Both bounds count as valid, and one second beyond either does not.
TEST_F(Certificate, ValidityIncludesBothBoundsBeyondThe32BitRange) {
  testpki::CertSpec spec = testpki::signerSpec(testChainNames());
  // A negative time and one far above 2147483647 would both come out wrong if the value passed
  // through an unsigned or a 32-bit type on the way.
  spec.notBefore = -86400;        // 1969-12-31T00:00:00Z
  spec.notAfter = 253402300799;   // 9999-12-31T23:59:59Z
  const testpki::Issued issued = testpki::issue(spec, testpki::sharedKeys().signer,
                                                &chain.intermediate);
  const gfs::CCert certificate(issued.certificate.get());
  EXPECT_TRUE(certificate.isExpired(spec.notBefore - 1));
  EXPECT_FALSE(certificate.isExpired(spec.notBefore));
  EXPECT_FALSE(certificate.isExpired(0));
  EXPECT_FALSE(certificate.isExpired(spec.notAfter));
  EXPECT_TRUE(certificate.isExpired(spec.notAfter + 1));
}

TEST_F(Certificate, VerifiesSignaturesWithRsaKeysOnly) {
  const gfs::CCert signer(chain.signer.certificate.get());
  const gfs::CCert intermediate(chain.intermediate.certificate.get());
  // A certificate is checked with its issuer's key, so the signer needs the key of the
  // intermediate. With its own key the check below must fail, and the message names the
  // certificate that was checked.
  EXPECT_NO_THROW(signer.verifySignature(intermediate.getPublicKey().get()));
  try {
    signer.verifySignature(signer.getPublicKey().get());
    ADD_FAILURE() << "signed by the intermediate, not by itself";
  } catch (const gfs::bad_cert_error& e) {
    EXPECT_EQ(e.wideWhat(), u"CCert::verifySignature(): cert signature bad: CN=Test Maker,"
                            u"OU=Test Signing Unit,O=Test Maker");
  }

  // Only the subject key is an EC key; the intermediate still signs the certificate. The refusal
  // therefore comes from reading the key, not from the signature.
  const testpki::Key ecKey(EVP_EC_gen("P-256"), EVP_PKEY_free);
  const testpki::Issued ecIssued =
      testpki::issue(testpki::signerSpec(testChainNames()), ecKey, &chain.intermediate);
  try {
    gfs::CCert(ecIssued.certificate.get()).getPublicKey();
    ADD_FAILURE() << "an EC key is neither RSA nor DSA";
  } catch (const gfs::bad_data_error& e) {
    EXPECT_EQ(e.wideWhat(), u"CCert::getPublicKey(): public key data is not a RSA, DSA X9.3, "
                            u"or DSA X9.57 format.");
  }
}

TEST_F(Certificate, ExtensionsAreTheFirstWithTheirIdentifier) {
  const testpki::Issued issued = testpki::issue(testpki::intermediateSpec(testChainNames()),
                                                testpki::sharedKeys().intermediate, &chain.root);
  // The changes below are made in place and the certificate is not signed again. That is enough
  // here, because its signature is not checked in this test.
  X509* certificate = issued.certificate.get();
  // Zeroed, this says "not a CA". It is appended as a critical second extension, so a loader that
  // took the last one would report an end entity and critical = true, against the expectations
  // below.
  BASIC_CONSTRAINTS endEntity = {};
  ASSERT_EQ(X509_add1_ext_i2d(certificate, NID_basic_constraints, &endEntity, 1,
                              X509V3_ADD_APPEND),
            1);
  // Replaces the authority identifier with one that has no fields. The loader must report it as
  // present with empty bytes, which differs from absent.
  AUTHORITY_KEYID noKeyId = {};
  ASSERT_EQ(X509_add1_ext_i2d(certificate, NID_authority_key_identifier, &noKeyId, 0,
                              X509V3_ADD_REPLACE),
            1);

  gfs::CBasicConstraints basicConstraints;
  basicConstraints.load(certificate);
  EXPECT_FALSE(basicConstraints.absent);
  EXPECT_FALSE(basicConstraints.critical);
  EXPECT_EQ(basicConstraints.subjectType, gfs::CBasicConstraints::SubjectType::kCertificateAuthority);
  EXPECT_EQ(basicConstraints.maxPathLength, 0);

  gfs::CKeyIdentifier authority;
  authority.load(certificate, gfs::CKeyIdentifier::Which::kAuthority);
  EXPECT_FALSE(authority.absent) << "present without a keyIdentifier";
  EXPECT_TRUE(authority.bytes.empty());

  gfs::CKeyIdentifier subject;
  subject.load(certificate, gfs::CKeyIdentifier::Which::kSubject);
  EXPECT_EQ(subject.kind, gfs::CKeyIdentifier::Kind::kBytes);
  const gfs::CSha1 keyHash =
      gfs::CKeyIdentifier::calcSha1OfKey(X509_get0_pubkey(certificate));
  // ASSERT, because the CSha1 constructor on the next line gets a pointer without a length; a
  // shorter identifier must end the test first.
  ASSERT_EQ(subject.bytes.length(), gfs::CSha1::kSize);
  EXPECT_EQ(gfs::CSha1(subject.bytes.data()), keyHash);
  EXPECT_EQ(gfs::CCert(certificate).getKeySha1(), keyHash)
      << "read from the certificate's key bits, the same digest";

  gfs::CKeyUsage keyUsage;
  keyUsage.load(chain.signer.certificate.get());
  EXPECT_TRUE(!keyUsage.absent && keyUsage.digitalSignature && keyUsage.nonRepudiation);
  EXPECT_FALSE(keyUsage.keyCertSign || keyUsage.cRLSign || keyUsage.keyEncipherment);
  // Loads into the object already filled from the signer. digitalSignature was set there and must
  // now be false, so load has to reset earlier bits.
  keyUsage.load(issued.certificate.get());
  EXPECT_TRUE(keyUsage.keyCertSign && keyUsage.cRLSign && !keyUsage.digitalSignature);
}

TEST(KeyIdentifier, KeyInfoMustHoldTwoItems) {
  const uint8_t oneItem[] = {0x30, 0x03, 0x02, 0x01, 0x00};
  try {
    gfs::CKeyIdentifier::calcSha1OfKeyInfo(oneItem, sizeof oneItem);
    ADD_FAILURE() << "no key bits";
  } catch (const gfs::securitylib_error& e) {
    EXPECT_EQ(e.wideWhat(), u"CKeyIdentifier::calcSha1OfKey(): at least 2 items required in "
                            u"Public Key SEQUENCE");
  }
  // This input has its two items, so the count check passes and the refusal must come from the
  // second item, which holds no key bits.
  const uint8_t notBits[] = {0x30, 0x06, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00};
  EXPECT_THROW(gfs::CKeyIdentifier::calcSha1OfKeyInfo(notBits, sizeof notBits),
               gfs::securitylib_error);
}

TEST_F(Certificate, ListHoldsItsOwnReferences) {
  gfs::CCertList list;
  std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(),
                                                                X509_STORE_free);
  // Adding an empty list is allowed and leaves the store empty, which gives the count at the end a
  // known start.
  list.addToDatabase(store.get());
  EXPECT_EQ(sk_X509_OBJECT_num(X509_STORE_get0_objects(store.get())), 0);
  {
    // `other` is destroyed at the end of this block. Reading entry 0 afterwards works only because
    // the list took its own reference to the certificate.
    const testpki::Chain other = testpki::makeChain(testChainNames());
    list.addCert(gfs::CCert(other.root.certificate.get()));
  }
  list.addCert(gfs::CCert(chain.signer.certificate.get()));
  ASSERT_EQ(list.length(), 2);
  EXPECT_EQ(list.getEntry(0).getLdapNameString(), u"CN=Test Maker Root CA,O=Test Maker");
  // Indexes run from 0 to length() - 1, so 2 is already out of range for two entries.
  EXPECT_THROW(list.getEntry(2), gfs::securitylib_error);
  // An empty certificate is refused on entry, so the list still has two entries when it is added
  // to the store below.
  EXPECT_THROW(list.addCert(gfs::CCert()), gfs::no_value_error);

  list.addToDatabase(store.get());
  EXPECT_EQ(sk_X509_OBJECT_num(X509_STORE_get0_objects(store.get())), 2);
}

}  // namespace

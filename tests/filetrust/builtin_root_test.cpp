// The trusted root built into the component must be usable as the chain's anchor.
#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <vector>

#include "filetrust/certificate.h"
#include "filetrust/restrictions.h"
#include "filetrust/trust_settings.h"

namespace {

// A failure in any of these checks would leave chains that end at this root without a usable
// anchor.
TEST(BuiltinRoot, ParsesIsSelfSignedAndMeetsTheRootRestriction) {
  const gfs::TrustSettings& settings = gfs::builtinTrustSettings();
  gfs::CCert root;
  root.loadFromMemory(nullptr, settings.rootCertificate.data(), settings.rootCertificate.size());
  const auto key = root.getPublicKey();
  EXPECT_NO_THROW(root.verifySignature(key.get()));

  const ASN1_INTEGER* serial = X509_get0_serialNumber(root.get());
  // Compares the bare content bytes of the integer, so `rootSerial` must be stored without the DER
  // tag and length.
  EXPECT_EQ(std::vector<uint8_t>(ASN1_STRING_get0_data(serial),
                                 ASN1_STRING_get0_data(serial) + ASN1_STRING_length(serial)),
            settings.rootSerial);

  std::vector<gfs::CCertRestriction> restrictions;
  gfs::buildDefaultRestrictions(restrictions, u"");
  gfs::CCertRestriction applying;
  ASSERT_TRUE(gfs::findRestriction(restrictions, root, applying));
  // The same digest fills both key arguments, since the key of a self-signed certificate is also
  // the key that signed it.
  EXPECT_TRUE(applying.matches(root.getCertFields(), root.getKeySha1(), root.getKeySha1()));
  // The first default restriction must match the root too, whichever one findRestriction picked.
  EXPECT_TRUE(restrictions.front().matches(root.getCertFields(), root.getKeySha1(),
                                           root.getKeySha1()));
}

}  // namespace

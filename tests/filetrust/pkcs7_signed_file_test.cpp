// Signed files below the trust manager: signature files that are no signed message, and
// certificate paths judged with and without restrictions.
#include "filetrust/pkcs7_signed_file.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/cms.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "filetrust/cert_context.h"
#include "filetrust/cert_list.h"
#include "filetrust/restrictions.h"
#include "machine_root.h"
#include "signed_files.h"
#include "test_chain.h"
#include "test_files.h"
#include "test_pki.h"

namespace {

using filetrust_test::Failure;
using filetrust_test::failureOf;
using filetrust_test::signDetached;
using filetrust_test::writeTestFile;

// A DER PKCS #7 Data message (not SignedData) holding content.
std::string dataMessage(const std::string& content) {
  const std::unique_ptr<BIO, int (*)(BIO*)> data(
      BIO_new_mem_buf(content.data(), static_cast<int>(content.size())), BIO_free);
  const std::unique_ptr<CMS_ContentInfo, void (*)(CMS_ContentInfo*)> message(
      CMS_data_create(data.get(), CMS_BINARY), CMS_ContentInfo_free);
  unsigned char* der = nullptr;
  const int length = message ? i2d_CMS_ContentInfo(message.get(), &der) : 0;
  const std::string bytes(der, der + std::max(length, 0));
  OPENSSL_free(der);
  return bytes;
}

class Pkcs7SignedFile : public vntest::MachineRootTest {
 protected:
  Pkcs7SignedFile()
      : names(filetrust_test::testChainNames()),
        chain(testpki::makeChain(names)),
        guard(writeTestFile(machineRoot(), "config.xml.grd",
                            filetrust_test::guardListing("config.xml", "config data"))) {
    roots.addCert(gfs::CCert(chain.root.certificate.get()));
  }

  // Proves the signature file of bytes over the guard file.
  Failure prove(const std::string& signature,
                const std::vector<gfs::CCertRestriction>& restrictions) {
    signatureFile = writeTestFile(machineRoot(), "config.xml.sig", signature);
    gfs::CPkcs7SignedFile signedFile(signatureFile);
    signedFile.setContentFile(guard);
    return failureOf([&] { signedFile.verify(context, restrictions, roots); });
  }

  std::string signedBy(const testpki::Issued& signer,
                       const std::vector<testpki::Certificate>& certificates) const {
    const std::vector<uint8_t> bytes = signDetached(
        filetrust_test::guardListing("config.xml", "config data"), signer, certificates);
    return std::string(bytes.begin(), bytes.end());
  }

  const testpki::ChainNames names;
  const testpki::Chain chain;
  const std::u16string guard;
  gfs::CCertContext context;
  gfs::CCertList roots;
  std::u16string signatureFile;
};

TEST_F(Pkcs7SignedFile, RefusesWhatIsNoSignedMessage) {
  const struct {
    const char* what;
    std::string bytes;
    std::u16string ending;
  } cases[] = {
      {"an empty file", "", u": error - not a PKCS #7 file."},
      {"a certificate", std::string(testpki::toPem(chain.signer.certificate)),
       u": error - not a PKCS #7 file."},
      {"a Data message", dataMessage("config data"),
       u": error - not a PKCS #7 Signed Data Message."},
  };
  for (const auto& c : cases) {
    const Failure failure = prove(c.bytes, {});
    EXPECT_EQ(failure.kind, "gfs::bad_data_error") << c.what;
    EXPECT_EQ(failure.text, u"CPkcs7SignedFile::verify(): " + signatureFile + c.ending) << c.what;
  }
  const std::u16string missing = (machineRoot() / "missing.sig").u16string();
  gfs::CPkcs7SignedFile signedFile(missing);
  const Failure unreadable = failureOf([&] { signedFile.verify(context, {}, roots); });
  EXPECT_EQ(unreadable.kind, "gfs::file_io_error");
  EXPECT_EQ(unreadable.text, u"CMemFile::load(): stat(" + missing + u") error: -1");
}

TEST_F(Pkcs7SignedFile, ASignatureNamingADigestTheToolkitLacksFailsWithoutLeaking) {
  // The message's list of digests names SHA-256 with its OID's arc 3 changed to 7.
  std::string signature = signedBy(chain.signer, testpki::carriedCertificates(chain));
  const std::string sha256 = "\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x01";
  const size_t at = signature.find(sha256);
  ASSERT_NE(at, std::string::npos);
  signature[at + 7] = '\x07';
  const Failure failure = prove(signature, {});
  EXPECT_EQ(failure.kind, "gfs::securitylib_error");
  EXPECT_NE(failure.text.find(u"C_ReadSignedDataMsg()"), std::u16string::npos);
}

TEST_F(Pkcs7SignedFile, WithoutRestrictionsAnyPathToTheRootPasses) {
  const testpki::Issued fromRoot =
      testpki::issue(testpki::signerSpec(names), testpki::sharedKeys().signer, &chain.root);
  const std::string signature = signedBy(fromRoot, {fromRoot.certificate});
  EXPECT_EQ(prove(signature, {}).kind, "none");

  std::vector<gfs::CCertRestriction> restrictions;
  gfs::buildDefaultRestrictions(restrictions, u"",
                                filetrust_test::trustSettingsFor(names, chain.root));
  EXPECT_EQ(prove(signature, restrictions).kind, "gfs::bad_cert_error");
  EXPECT_EQ(prove(signedBy(chain.signer, testpki::carriedCertificates(chain)), restrictions).kind,
            "none");
}

}  // namespace

// Lists of trusted signers: the file's header, the system component that verifies it, and
// the signers a list admits when a signature is proved with one.
#include "filetrust/lots_file.h"

#include <gtest/gtest.h>
#include <openssl/cms.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "filetrust/cert_context.h"
#include "filetrust/cert_list.h"
#include "filetrust/errors.h"
#include "filetrust/pkcs7_signed_file.h"
#include "filetrust/restrictions.h"
#include "machine_root.h"
#include "signed_files.h"
#include "test_chain.h"
#include "test_files.h"
#include "test_pki.h"
#include "winplat/capicom.h"
#include "winplat/guid.h"
#include "winplat/modules.h"
#include "winplat/registry.h"

namespace {

using filetrust_test::bytesOf;
using filetrust_test::Failure;
using filetrust_test::failureOf;
using filetrust_test::kSigningTime;
using filetrust_test::nameOf;
using filetrust_test::signDetached;
using filetrust_test::writeTestFile;

// The header of a list file: magic, then version and content length little-endian.
std::string header(const std::string& magic, uint32_t version, uint32_t length) {
  std::string bytes = magic;
  for (uint32_t value : {version, length}) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
  }
  return bytes;
}

std::string lotsBytes(const std::string& content) {
  return header("TALLOTS", 0x00010000, static_cast<uint32_t>(content.size())) + content;
}

// The base64 text of a SignedData message that carries content but has no signer.
std::string unsignedMessage(const std::string& content) {
  const std::unique_ptr<CMS_ContentInfo, void (*)(CMS_ContentInfo*)> message(
      CMS_sign(nullptr, nullptr, nullptr, nullptr, CMS_BINARY | CMS_PARTIAL), CMS_ContentInfo_free);
  ASN1_OCTET_STRING** carried = message ? CMS_get0_content(message.get()) : nullptr;
  if (carried == nullptr || *carried == nullptr ||
      ASN1_OCTET_STRING_set(*carried, reinterpret_cast<const unsigned char*>(content.data()),
                            static_cast<int>(content.size())) != 1) {
    ADD_FAILURE() << "cannot make a message without signers";
    return "";
  }
  unsigned char* der = nullptr;
  const int length = i2d_CMS_ContentInfo(message.get(), &der);
  const std::vector<uint8_t> bytes(der, der + std::max(length, 0));
  OPENSSL_free(der);
  return testpki::toBase64(bytes);
}

void setDefaultValue(const std::u16string& key, const std::u16string& value) {
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &created, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(created, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(created);
}

class LotsFile : public vntest::MachineRootTest {
 protected:
  LotsFile()
      : names(filetrust_test::testChainNames()),
        chain(testpki::makeChain(names)),
        settings(filetrust_test::trustSettingsFor(names, chain.root)) {}

  // Registers the system's signed-message server for this test's machine.
  static void registerServer() {
    HMODULE server = LoadLibraryW(u"capicom.dll");
    ASSERT_NE(server, nullptr);
    const auto registerServer =
        reinterpret_cast<HRESULT (*)()>(GetProcAddress(server, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    EXPECT_EQ(registerServer(), S_OK);
    FreeLibrary(server);
  }

  // Makes the machine trust root.
  static void trustMachineRoot(const testpki::Issued& root) {
    const std::u16string key = std::u16string(kMachineRootStoreKey) + u"\\test root";
    HKEY entry = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &entry, nullptr),
              ERROR_SUCCESS);
    const std::vector<uint8_t> der = testpki::toDer(root.certificate);
    RegSetValueExW(entry, u"Blob", 0, REG_BINARY, der.data(), static_cast<DWORD>(der.size()));
    RegCloseKey(entry);
  }

  // The list text: a message signed by the test chain whose content is a message that
  // carries the listed certificates.
  std::string listOf(const std::vector<testpki::Certificate>& listed) const {
    testpki::SignOptions inner;
    inner.detached = false;
    inner.certificates = listed;
    testpki::SignOptions outer;
    outer.detached = false;
    outer.signingTime = kSigningTime;
    outer.certificates = testpki::carriedCertificates(chain);
    return testpki::toBase64(testpki::sign(
        testpki::sign(bytesOf("trusted signers"), chain.signer, inner), chain.signer, outer));
  }

  std::u16string write(const std::string& name, const std::string& bytes) const {
    return writeTestFile(machineRoot(), name, bytes);
  }

  // The lotsfile_error that reading the file at path ends in.
  static lotsfile_error readFailureOf(const std::u16string& path) {
    gfs::CLotsFile file(path);
    try {
      file.read();
    } catch (const lotsfile_error& e) {
      return e;
    }
    return lotsfile_error("none", 0, 0, 0);
  }
  lotsfile_error readFailure(const std::string& bytes) const {
    return readFailureOf(write("list.lots", bytes));
  }

  const testpki::ChainNames names;
  const testpki::Chain chain;
  const gfs::TrustSettings settings;
};

TEST_F(LotsFile, HeaderDecidesBeforeTheContentIsVerified) {
  const struct {
    const char* what;
    std::string bytes;
    uint32_t code;
    const char* text;
  } cases[] = {
      {"an empty file", "", 10004, "Failed reading LOTS file version label"},
      {"magic only", "TALLOTS", 10006, "Failed reading LOTS file version number"},
      {"no length", header("TALLOTS", 1, 0).substr(0, 11), 10008,
       "Failed reading LOTS file data length"},
      {"a short length", header("TALLOTS", 1, 0).substr(0, 14), 10008,
       "Failed reading LOTS file data length"},
      {"magic in lower case", header("tallots", 1, 0), 10005, "Not a LOTS file"},
      {"another magic", header("TALLOTX", 1, 0), 10005, "Not a LOTS file"},
      {"version 1.1", header("TALLOTS", 0x00010001, 0), 10007, "File format not supported"},
      {"version 1.0, empty", header("TALLOTS", 0x00010000, 0), 10000, "LOTS content is empty"},
      {"version 0.65535, empty", header("TALLOTS", 0x0000FFFF, 0), 10000, "LOTS content is empty"},
      {"content shorter than its length", header("TALLOTS", 1, 10) + "abc", 10008,
       "Failed reading LOTS file"},
      {"the longest length, no content", header("TALLOTS", 1, 0x500000), 10008,
       "Failed reading LOTS file"},
      {"a length beyond the longest", header("TALLOTS", 1, 0x500001), 10017,
       "Invalid LOTS content length"},
      {"content that ends at once", lotsBytes(std::string("\0abc", 4)), 10000,
       "LOTS content is empty"},
  };
  for (const auto& c : cases) {
    const lotsfile_error e = readFailure(c.bytes);
    EXPECT_EQ(e.code(), c.code) << c.what;
    EXPECT_STREQ(e.what(), c.text) << c.what;
    EXPECT_EQ(e.value1(), 0u) << c.what;
    EXPECT_EQ(e.value2(), 0u) << c.what;
  }
  const lotsfile_error missing = readFailureOf((machineRoot() / "missing.lots").u16string());
  EXPECT_EQ(missing.code(), 10002u);
  EXPECT_STREQ(missing.what(), "Failed opening LOTS file");
}

TEST_F(LotsFile, TheSystemComponentMustBeThere) {
  const std::string bytes = lotsBytes(listOf({}));
  EXPECT_EQ(readFailure(bytes).code(), 11000u) << "no class registered";
  EXPECT_STREQ(readFailure(bytes).what(), "Failed retrieving interface to 'CAPICOM.SignedData'");

  // A class whose server is not installed.
  const GUID unknownClass = {
      0x1F2E3D4C, 0x5B6A, 0x4978, {0x86, 0x95, 0xA4, 0xB3, 0xC2, 0xD1, 0xE0, 0xFF}};
  setDefaultValue(u"SOFTWARE\\Classes\\CAPICOM.SignedData\\CLSID",
                  winplat::GuidToString(unknownClass));
  EXPECT_EQ(readFailure(bytes).code(), 11001u);
  EXPECT_STREQ(readFailure(bytes).what(), "Failed creating instance of 'CAPICOM.SignedData'");
}

TEST_F(LotsFile, VerifiesTheListWithTheMachinesRoots) {
  registerServer();
  const std::string list = lotsBytes(listOf({chain.intermediate.certificate}));
  const lotsfile_error untrusted = readFailure(list);
  EXPECT_EQ(untrusted.code(), 10014u);
  EXPECT_STREQ(untrusted.what(),
               "Can't verify LOTS; The signer does not chain to a trusted root certificate!");
  EXPECT_EQ(untrusted.value2(), static_cast<uint32_t>(CERT_E_UNTRUSTEDROOT));

  trustMachineRoot(chain.root);
  gfs::CLotsFile file(write("good.lots", list));
  file.read();
  EXPECT_EQ(file.signerName(), u"CN=Test Maker, OU=Test Signing Unit, O=Test Maker");
  testpki::SignOptions inner;
  inner.detached = false;
  inner.certificates = {chain.intermediate.certificate};
  EXPECT_EQ(testpki::toBase64(file.content()),
            testpki::toBase64(testpki::sign(bytesOf("trusted signers"), chain.signer, inner)))
      << "the content is the inner message, byte for byte";

  const lotsfile_error undecodable = readFailure(lotsBytes("not base64 at all!"));
  EXPECT_EQ(undecodable.code(), 10014u);
  EXPECT_STREQ(undecodable.what(), "Can't verify LOTS; The message cannot be decoded.");

  EXPECT_EQ(readFailure(lotsBytes(unsignedMessage("list"))).code(), 10001u);
  EXPECT_STREQ(readFailure(lotsBytes(unsignedMessage("list"))).what(), "No valid signers found");
}

// A guard file signed by a self-signed signer outside the trusted roots, proved with a
// list of trusted signers.
class SignedWithLots : public LotsFile {
 protected:
  SignedWithLots() : listed(selfSigned(testpki::sharedKeys().signer)) {
    registerServer();
    trustMachineRoot(chain.root);
    roots.addCert(gfs::CCert(chain.root.certificate.get()));
  }

  testpki::Issued selfSigned(const testpki::Key& key,
                             int64_t notAfter = testpki::kDefaultNotAfter) const {
    testpki::CertSpec spec = testpki::signerSpec(names);
    spec.serial = {0x21, 0x43, 0x65, 0x87};
    spec.notAfter = notAfter;
    return testpki::issue(spec, key);
  }

  // Proves a guard signed by signer against a list of the listed certificates; the
  // signature carries the signer's certificate, or carried when given.
  Failure prove(const testpki::Issued& signer, const std::vector<testpki::Certificate>& listedCerts,
                const std::vector<gfs::CCertRestriction>& restrictions,
                std::vector<testpki::Certificate> carried = {}) {
    if (carried.empty()) carried = {signer.certificate};
    const std::string guard = filetrust_test::guardListing("config.xml", "config data");
    const std::vector<uint8_t> signature = signDetached(guard, signer, std::move(carried));
    signatureFile = write("config.xml.sig", std::string(signature.begin(), signature.end()));
    gfs::CPkcs7SignedFile signedFile(signatureFile);
    signedFile.setContentFile(write("config.xml.grd", guard));
    signedFile.setLotsFile(write("config.xml.lots", lotsBytes(listOf(listedCerts))));
    const Failure failure = failureOf([&] { signedFile.verify(context, restrictions, roots); });
    signerName = signedFile.signerName;
    lotsSignerName = signedFile.lotsSignerName;
    return failure;
  }

  std::u16string signerText(const std::u16string& text) const {
    return u"CPkcs7SignedFile::verifySignerCerts(): " + text;
  }

  const testpki::Issued listed;
  gfs::CCertContext context;
  gfs::CCertList roots;
  std::u16string signatureFile;
  std::u16string signerName;
  std::u16string lotsSignerName;
};

TEST_F(SignedWithLots, AdmitsExactlyTheListedCertificates) {
  const Failure admitted = prove(listed, {listed.certificate}, {});
  EXPECT_EQ(admitted.kind, "none") << std::string(admitted.text.begin(), admitted.text.end());
  EXPECT_EQ(signerName, nameOf(listed));
  EXPECT_EQ(lotsSignerName, u"CN=Test Maker, OU=Test Signing Unit, O=Test Maker");

  const std::u16string notListed =
      signerText(u"The signer's certificate was not found in the LOTS. failed: 0x0");
  const Failure other = prove(listed, {chain.intermediate.certificate}, {});
  EXPECT_EQ(other.kind, "gfs::signer_not_in_lots_error");
  EXPECT_EQ(other.text, notListed);
  // Same names and serial number, another key.
  const Failure lookAlike = prove(selfSigned(testpki::generateKey()), {listed.certificate}, {});
  EXPECT_EQ(lookAlike.kind, "gfs::signer_not_in_lots_error");
  EXPECT_EQ(lookAlike.text, notListed);
}

TEST_F(SignedWithLots, ListedSignersMeetTimeAndRestrictions) {
  std::vector<gfs::CCertRestriction> restrictions;
  gfs::buildDefaultRestrictions(restrictions, u"", settings);
  const Failure restricted = prove(listed, {listed.certificate}, restrictions);
  EXPECT_EQ(restricted.kind, "gfs::bad_cert_error");
  EXPECT_EQ(
      restricted.text,
      signerText(signatureFile + u": certificate restrictions do not verify: " + nameOf(listed)));

  const testpki::Issued expired = selfSigned(testpki::sharedKeys().signer, kSigningTime - 1);
  const Failure late = prove(expired, {expired.certificate}, {});
  EXPECT_EQ(late.kind, "gfs::bad_cert_error");
  EXPECT_EQ(late.text, signerText(signatureFile + u": certificate expired: " + nameOf(expired)));
}

TEST_F(SignedWithLots, SignersThatChainToTheRootMeetTimeAndRestrictionsToo) {
  std::vector<gfs::CCertRestriction> restrictions;
  gfs::buildDefaultRestrictions(restrictions, u"", settings);
  const auto pathText = [&](const std::u16string& text, const testpki::Issued& certificate) {
    return u"CPkcs7SignedFile::verifyCertPath(): " + signatureFile + text + nameOf(certificate);
  };
  const Failure chained = prove(chain.signer, {listed.certificate}, restrictions,
                                testpki::carriedCertificates(chain));
  EXPECT_EQ(chained.kind, "none") << std::string(chained.text.begin(), chained.text.end());

  const testpki::Issued fromRoot =
      testpki::issue(testpki::signerSpec(names), testpki::sharedKeys().signer, &chain.root);
  const Failure rootIssued = prove(fromRoot, {listed.certificate}, restrictions);
  EXPECT_EQ(rootIssued.kind, "gfs::bad_cert_error");
  EXPECT_EQ(rootIssued.text, pathText(u": certificate restrictions do not verify: ", fromRoot));

  testpki::CertSpec expiredSpec = testpki::signerSpec(names);
  expiredSpec.notAfter = kSigningTime - 1;
  const testpki::Issued expired =
      testpki::issue(expiredSpec, testpki::sharedKeys().signer, &chain.intermediate);
  const Failure late = prove(expired, {listed.certificate}, restrictions,
                             {expired.certificate, chain.intermediate.certificate});
  EXPECT_EQ(late.kind, "gfs::bad_cert_error");
  EXPECT_EQ(late.text, pathText(u": certificate expired: ", expired));
}

TEST_F(SignedWithLots, AListThatCannotBeReadEndsTheProof) {
  const std::string guard = filetrust_test::guardListing("config.xml", "config data");
  const std::vector<uint8_t> signature = signDetached(guard, listed, {listed.certificate});
  gfs::CPkcs7SignedFile withMissingList(
      write("config.xml.sig", std::string(signature.begin(), signature.end())));
  withMissingList.setContentFile(write("config.xml.grd", guard));
  withMissingList.setLotsFile((machineRoot() / "missing.lots").u16string());
  try {
    withMissingList.verify(context, {}, roots);
    ADD_FAILURE() << "the list is missing";
  } catch (const lotsfile_error& e) {
    EXPECT_STREQ(e.what(), "Error validating LOTS; Failed opening LOTS file");
    EXPECT_EQ(e.code(), 10002u);
  }
}

}  // namespace

// The trust manager against signed guard files: what passes, every attack with the
// exception it ends in, and that a manager stays usable after each failure.
#include "filetrust/trust_manager.h"

#include <gtest/gtest.h>
#include <openssl/objects.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "filetrust/errors.h"
#include "filetrust/file_size_limit.h"
#include "machine_root.h"
#include "signed_files.h"
#include "test_chain.h"
#include "test_files.h"
#include "test_pki.h"

namespace {

using filetrust_test::Failure;
using filetrust_test::failureOf;
using filetrust_test::guardListing;
using filetrust_test::kSigningTime;
using filetrust_test::nameOf;
using filetrust_test::sha1Digits;
using filetrust_test::signDetached;

const std::string kData = "config data";

// The paths of one data file, its guard file and the guard's signature, in one folder.
struct Files {
  std::filesystem::path folder;
  std::u16string data;
  std::u16string guard;
  std::u16string signature;

  // Another file of the folder.
  std::u16string other(const std::string& name) const { return (folder / name).u16string(); }
};

class TrustManager : public vntest::MachineRootTest {
 protected:
  TrustManager()
      : names(filetrust_test::testChainNames()),
        chain(testpki::makeChain(names)),
        settings(filetrust_test::trustSettingsFor(names, chain.root)) {}

  Files filesIn(const std::string& folderName) const {
    const std::filesystem::path folder = machineRoot() / folderName;
    std::filesystem::create_directories(folder);
    return {folder, (folder / "config.xml").u16string(), (folder / "config.xml.grd").u16string(),
            (folder / "config.xml.sig").u16string()};
  }

  // Writes bytes to the file at path.
  static void put(const std::u16string& path, const std::string& bytes) {
    const std::filesystem::path file(path);
    filetrust_test::writeTestFile(file.parent_path(), file.filename().string(), bytes);
  }
  static void put(const std::u16string& path, const std::vector<uint8_t>& bytes) {
    put(path, std::string(bytes.begin(), bytes.end()));
  }

  // Writes data, a guard file listing it and the guard's signature by signer, which
  // carries certificates.
  static void writeSignedCarrying(const Files& files, const std::string& data,
                                  const testpki::Issued& signer,
                                  std::vector<testpki::Certificate> certificates,
                                  int64_t signingTime = kSigningTime) {
    const std::string guard = guardListing("config.xml", data);
    put(files.data, data);
    put(files.guard, guard);
    put(files.signature, signDetached(guard, signer, std::move(certificates), signingTime));
  }
  // The same, carrying the signer and the test chain's intermediate.
  void writeSigned(const Files& files, const std::string& data, const testpki::Issued& signer,
                   int64_t signingTime = kSigningTime) const {
    writeSignedCarrying(files, data, signer, {signer.certificate, chain.intermediate.certificate},
                        signingTime);
  }

  // Writes good files for kData but signature in place of theirs, and adds them to manager.
  void addWithSignature(const Files& files, gfs::CTrustManager& manager,
                        const std::vector<uint8_t>& signature) const {
    writeSigned(files, kData, chain.signer);
    put(files.signature, signature);
    addSigned(manager, files);
  }

  // A signature by the chain's signer over content, carrying the chain, at kSigningTime;
  // adjust changes the options from there.
  std::vector<uint8_t> signedWith(const std::string& content,
                                  const std::function<void(testpki::SignOptions&)>& adjust) const {
    testpki::SignOptions options;
    options.signingTime = kSigningTime;
    options.certificates = carried();
    adjust(options);
    return testpki::sign(filetrust_test::bytesOf(content), chain.signer, options);
  }

  std::vector<testpki::Certificate> carried() const { return testpki::carriedCertificates(chain); }

  // A signer of the test chain with other validity bounds.
  testpki::Issued signerValid(int64_t notBefore, int64_t notAfter) const {
    testpki::CertSpec spec = testpki::signerSpec(names);
    spec.notBefore = notBefore;
    spec.notAfter = notAfter;
    return testpki::issue(spec, testpki::sharedKeys().signer, &chain.intermediate);
  }

  static void addSigned(gfs::CTrustManager& manager, const Files& files) {
    manager.addTrustedRoot();
    manager.addGuardFile(files.signature, files.guard);
  }

  // A good guard file added to manager vouches for its data file.
  void expectStillUsable(gfs::CTrustManager& manager, const std::string& folderName) const {
    const Files files = filesIn(folderName);
    writeSigned(files, "usable data", chain.signer);
    EXPECT_NO_THROW(addSigned(manager, files));
    EXPECT_NO_THROW(manager.verifyFile(files.data));
  }

  const testpki::ChainNames names;
  const testpki::Chain chain;
  const gfs::TrustSettings settings;
};

std::u16string verifyFailure(const Files& files, const std::u16string& text) {
  return u"CPkcs7SignedFile::verify(): " + files.signature + text;
}

std::u16string noTrustedRoot(const Files& files) {
  return verifyFailure(files, u": no signer certificate chains to any trusted root certificate.");
}

std::u16string invalidSignature(const Files& files) {
  return verifyFailure(files, u": invalid signature for " + files.guard + u".");
}

std::u16string pathFailure(const Files& files, const std::u16string& text,
                           const testpki::Issued& certificate) {
  return u"CPkcs7SignedFile::verifyCertPath(): " + files.signature + text + nameOf(certificate);
}

// The report of a data file holding data where the guard lists kData.
std::u16string mismatchReport(const Files& files, const std::string& data) {
  return u"PackageFile:  config.xml\r\n" + files.guard + u": \r\nFile's Sha1 value " +
         sha1Digits(data) + u" Did not match the listed trusted Sha1 value of " +
         sha1Digits(kData) + u"\r\n\r\n";
}

std::u16string notListed(const std::u16string& guard) {
  return guard + u": \r\nThe File's Sha1 value was not listed at all\r\n";
}

// A text made from a file name.
using NameText = std::function<std::u16string(const std::u16string&)>;

// Far beyond what any refusal takes, even under sanitizers; a reader that blocks or reads
// without end runs past it.
constexpr std::chrono::seconds kBound{10};

// Makes a file maker that removes the file at a path and makes another thing there.
NameText replacedBy(
    std::function<void(const std::filesystem::path&)> make) {
  return [make](const std::u16string& path) {
    std::filesystem::remove(std::filesystem::path(path));
    make(std::filesystem::path(path));
    return path;
  };
}

std::u16string notRegular(const std::u16string& name, const NameText& /*openFailure*/) {
  return u": " + name + u" is not a regular file";
}

TEST_F(TrustManager, AGoodChainVouchesAndNamesItsSigner) {
  const Files files = filesIn("good");
  writeSigned(files, kData, chain.signer);
  gfs::CTrustManager manager(settings);
  addSigned(manager, files);
  bool lotsUsed = true;
  std::u16string signerName;
  manager.verifyFile(files.data, lotsUsed, &signerName);
  EXPECT_FALSE(lotsUsed);
  // The signer, although the message's certificate set may list another one first.
  EXPECT_EQ(signerName, nameOf(chain.signer));
  EXPECT_EQ(signerName, u"CN=Test Maker,OU=Test Signing Unit,O=Test Maker");
}

TEST_F(TrustManager, Passes) {
  const struct {
    const char* what;
    std::function<void(const Files&, gfs::CTrustManager&)> prepare;
  } cases[] = {
      {"signing time equal to the signer's notAfter",
       [&](const Files& f, gfs::CTrustManager& m) {
         writeSigned(f, kData, signerValid(testpki::kDefaultNotBefore, kSigningTime));
         addSigned(m, f);
       }},
      {"signing time equal to the signer's notBefore",
       [&](const Files& f, gfs::CTrustManager& m) {
         writeSigned(f, kData, signerValid(kSigningTime, testpki::kDefaultNotAfter));
         addSigned(m, f);
       }},
      {"a signer expired today but valid at signing",
       [&](const Files& f, gfs::CTrustManager& m) {
         const int64_t expired = 1609459199;  // 2020-12-31T23:59:59Z
         writeSigned(f, kData, signerValid(testpki::kDefaultNotBefore, expired), expired - 3600);
         addSigned(m, f);
       }},
      {"a signer with the code-signing purpose",
       [&](const Files& f, gfs::CTrustManager& m) {
         testpki::CertSpec spec = testpki::signerSpec(names);
         spec.extendedKeyUsage = {NID_code_sign};
         writeSigned(f, kData,
                     testpki::issue(spec, testpki::sharedKeys().signer, &chain.intermediate));
         addSigned(m, f);
       }},
      {"two guard files where only the second lists the file",
       [&](const Files& f, gfs::CTrustManager& m) {
         const std::string otherGuard = guardListing("other.xml", kData);
         put(f.other("other.grd"), otherGuard);
         put(f.other("other.sig"), signDetached(otherGuard, chain.signer, carried()));
         writeSigned(f, kData, chain.signer);
         m.addTrustedRoot();
         m.addGuardFile(f.other("other.sig"), f.other("other.grd"));
         m.addGuardFile(f.signature, f.guard);
       }},
  };
  int index = 0;
  for (const auto& c : cases) {
    const Files files = filesIn("pass" + std::to_string(index++));
    gfs::CTrustManager manager(settings);
    c.prepare(files, manager);
    EXPECT_NO_THROW(manager.verifyFile(files.data)) << c.what;
  }
}

TEST_F(TrustManager, AttacksFailWithTheirExceptionAndLeaveTheManagerUsable) {
  const testpki::Chain lookAlike = testpki::makeChain(names, testpki::freshKeys());
  const testpki::Issued shortLived = signerValid(testpki::kDefaultNotBefore, kSigningTime);
  const testpki::Issued fromRoot =
      testpki::issue(testpki::signerSpec(names), testpki::sharedKeys().signer, &chain.root);
  testpki::CertSpec strangerSpec = testpki::signerSpec(names);
  strangerSpec.subject.back().value = "Someone Else";
  const testpki::Issued stranger =
      testpki::issue(strangerSpec, testpki::sharedKeys().signer, &chain.intermediate);
  testpki::CertSpec oldIntermediateSpec = testpki::intermediateSpec(names);
  oldIntermediateSpec.notAfter = kSigningTime - 1;
  testpki::Chain oldIntermediate = chain;
  oldIntermediate.intermediate =
      testpki::issue(oldIntermediateSpec, testpki::sharedKeys().intermediate, &chain.root);
  oldIntermediate.signer = testpki::issue(testpki::signerSpec(names), testpki::sharedKeys().signer,
                                          &oldIntermediate.intermediate);

  const struct {
    const char* what;
    // Prepares the files and makes the call that must fail.
    std::function<void(const Files&, gfs::CTrustManager&)> attack;
    const char* kind;
    std::function<std::u16string(const Files&)> text;
    // The text ends in the toolkit's status, which is not pinned.
    bool statusFollows;
  } attacks[] = {
      {"a data file changed by one byte",
       [&](const Files& f, gfs::CTrustManager& m) {
         writeSigned(f, kData, chain.signer);
         addSigned(m, f);
         put(f.data, "config dat4");
         m.verifyFile(f.data);
       },
       "gfs::file_not_trusted_error",
       [&](const Files& f) { return mismatchReport(f, "config dat4"); },
       false},
      {"a guard file changed after signing",
       [&](const Files& f, gfs::CTrustManager& m) {
         writeSigned(f, kData, chain.signer);
         put(f.guard, guardListing("config.xml", "evil data"));
         addSigned(m, f);
       },
       "gfs::bad_sig_error", invalidSignature, false},
      {"a guard file swapped after addGuardFile",
       [&](const Files& f, gfs::CTrustManager& m) {
         writeSigned(f, kData, chain.signer);
         addSigned(m, f);
         put(f.data, "evil data");
         put(f.guard, guardListing("config.xml", "evil data"));
         m.verifyFile(f.data);
       },
       "gfs::file_not_trusted_error",
       // The signed listing, not the swapped one, is what the data is held against.
       [&](const Files& f) { return mismatchReport(f, "evil data"); },
       false},
      {"a validly signed empty guard file",
       [&](const Files& f, gfs::CTrustManager& m) {
         put(f.data, kData);
         put(f.guard, "");
         put(f.signature, signDetached("", chain.signer, carried()));
         addSigned(m, f);
         m.verifyFile(f.data);
       },
       "gfs::file_not_trusted_error",
       [&](const Files& f) {
         return u"PackageFile:  config.xml\r\n" + notListed(f.guard) + u"\r\n";
       },
       false},
      {"a look-alike chain with fresh keys",
       [&](const Files& f, gfs::CTrustManager& m) {
         writeSignedCarrying(f, kData, lookAlike.signer, testpki::carriedCertificates(lookAlike));
         addSigned(m, f);
       },
       "gfs::bad_chain_error", noTrustedRoot, false},
      {"a look-alike root carried inside the signature",
       [&](const Files& f, gfs::CTrustManager& m) {
         writeSignedCarrying(f, kData, lookAlike.signer,
                             {lookAlike.signer.certificate, lookAlike.intermediate.certificate,
                              lookAlike.root.certificate});
         addSigned(m, f);
       },
       "gfs::bad_chain_error", noTrustedRoot, false},
      {"a signature added before the root",
       [&](const Files& f, gfs::CTrustManager& m) {
         writeSigned(f, kData, chain.signer);
         m.addGuardFile(f.signature, f.guard);
       },
       "gfs::bad_chain_error", noTrustedRoot, false},
      {"signed one second after the signer's notAfter",
       [&](const Files& f, gfs::CTrustManager& m) {
         writeSigned(f, kData, shortLived, kSigningTime + 1);
         addSigned(m, f);
       },
       "gfs::bad_cert_error",
       [&](const Files& f) { return pathFailure(f, u": certificate expired: ", shortLived); },
       false},
      {"an intermediate that expired before the signing time",
       [&](const Files& f, gfs::CTrustManager& m) {
         writeSignedCarrying(f, kData, oldIntermediate.signer,
                             testpki::carriedCertificates(oldIntermediate));
         addSigned(m, f);
       },
       "gfs::bad_cert_error",
       [&](const Files& f) {
         return pathFailure(f, u": certificate expired: ", oldIntermediate.intermediate);
       },
       false},
      {"a signature without signing time",
       [&](const Files& f, gfs::CTrustManager& m) {
         addWithSignature(f, m,
                          signedWith(guardListing("config.xml", kData),
                                     [](testpki::SignOptions& o) { o.signingTime.reset(); }));
       },
       "gfs::securitylib_error",
       [&](const Files&) {
         return u"CPkcs7SignedFile::verifySignerCerts(): C_GetSigningTimeAttribute() failed: 0x";
       },
       true},
      {"a signer identified by its key identifier",
       [&](const Files& f, gfs::CTrustManager& m) {
         addWithSignature(f, m,
                          signedWith(guardListing("config.xml", kData),
                                     [](testpki::SignOptions& o) { o.signerByKeyId = true; }));
       },
       "gfs::securitylib_error",
       [&](const Files&) {
         return std::u16string(
             u"CPkcs7SignedFile::verifySignerCerts(): signerCertId set to a unsupported type");
       },
       false},
      {"random bytes as the signature",
       [&](const Files& f, gfs::CTrustManager& m) {
         addWithSignature(f, m,
                          filetrust_test::bytesOf(std::string("\x30\x82\x01\x00random bytes", 16)));
       },
       "gfs::bad_data_error",
       [&](const Files& f) { return verifyFailure(f, u": error - not a PKCS #7 file."); }, false},
      {"a signature over attached content X paired with guard Y",
       [&](const Files& f, gfs::CTrustManager& m) {
         addWithSignature(f, m,
                          signedWith(guardListing("x.xml", "X"),
                                     [](testpki::SignOptions& o) { o.detached = false; }));
       },
       "gfs::bad_sig_error", invalidSignature, false},
      {"a signer issued directly by the root",
       [&](const Files& f, gfs::CTrustManager& m) {
         writeSignedCarrying(f, kData, fromRoot, {fromRoot.certificate});
         addSigned(m, f);
       },
       "gfs::bad_cert_error",
       [&](const Files& f) {
         return pathFailure(f, u": certificate restrictions do not verify: ", fromRoot);
       },
       false},
      {"a signer no restriction applies to",
       [&](const Files& f, gfs::CTrustManager& m) {
         writeSigned(f, kData, stranger);
         addSigned(m, f);
       },
       "gfs::bad_cert_error",
       [&](const Files& f) {
         return pathFailure(f, u": missing restrictions on certificate: ", stranger);
       },
       false},
      {"two guard files of which neither lists the file",
       [&](const Files& f, gfs::CTrustManager& m) {
         put(f.data, kData);
         m.addTrustedRoot();
         for (const std::string name : {"first", "second"}) {
           const std::string guard = guardListing(name + ".xml", kData);
           put(f.other(name + ".grd"), guard);
           put(f.other(name + ".sig"), signDetached(guard, chain.signer, carried()));
           m.addGuardFile(f.other(name + ".sig"), f.other(name + ".grd"));
         }
         m.verifyFile(f.data);
       },
       "gfs::file_not_trusted_error",
       [&](const Files& f) {
         return u"PackageFile:  config.xml\r\n" + notListed(f.other("first.grd")) + u"\r\n" +
                notListed(f.other("second.grd")) + u"\r\n";
       },
       false},
  };
  int index = 0;
  for (const auto& a : attacks) {
    const std::string folder = "attack" + std::to_string(index++);
    const Files files = filesIn(folder);
    gfs::CTrustManager manager(settings);
    const Failure failure = failureOf([&] { a.attack(files, manager); });
    EXPECT_EQ(failure.kind, a.kind) << a.what;
    const std::u16string expected = a.text(files);
    if (a.statusFollows) {
      EXPECT_EQ(failure.text.substr(0, expected.size()), expected) << a.what;
    } else {
      EXPECT_EQ(failure.text, expected) << a.what;
    }
    expectStillUsable(manager, folder + "-after");
  }
}

TEST_F(TrustManager, TheSignatureAndThePathUseOneSignerCertificate) {
  testpki::CertSpec spec = testpki::signerSpec(names);
  spec.serial = {0x11, 0x22, 0x33, 0x44};
  const testpki::Issued genuine =
      testpki::issue(spec, testpki::sharedKeys().signer, &chain.intermediate);
  // The same issuer, serial number and key identifiers, but signed and held by a stranger.
  const testpki::Key strangerKey = testpki::generateKey();
  const testpki::Issued strangerAsIntermediate{chain.intermediate.certificate, strangerKey};
  const testpki::Issued forged = testpki::issue(spec, strangerKey, &strangerAsIntermediate);

  const Files files = filesIn("forged");
  writeSignedCarrying(files, kData, forged,
                      {forged.certificate, genuine.certificate, chain.intermediate.certificate});
  gfs::CTrustManager manager(settings);
  // Whichever of the two the message lists first, the forged key never passes.
  const std::string kind = failureOf([&] { addSigned(manager, files); }).kind;
  EXPECT_TRUE(kind == "gfs::bad_sig_error" || kind == "gfs::bad_chain_error") << kind;
}

TEST_F(TrustManager, ReportsWithoutGuardFilesAndKeepsTheSignedBytesOfEach) {
  gfs::CTrustManager manager(settings);
  // Not even the data file is read: it need not exist.
  const Failure none = failureOf([&] { manager.verifyFile(u"/no/such/folder\\data.xml"); });
  EXPECT_EQ(none.kind, "gfs::file_not_trusted_error");
  EXPECT_EQ(none.text, u"PackageFile:  data.xml\r\n");

  const Files files = filesIn("removed");
  writeSigned(files, kData, chain.signer);
  addSigned(manager, files);
  std::filesystem::remove(std::filesystem::path(files.guard));
  // The guard's bytes were kept when its signature verified; the file is not read again.
  EXPECT_NO_THROW(manager.verifyFile(files.data));
}

// Files that are no regular file, or larger than the component reads, given as signature,
// guard or data file.
TEST_F(TrustManager, RefusesWhatIsNoRegularFileOfBoundedSizeInBoundedTime) {
  const std::u16string limit = filetrust_test::wide(std::to_string(gfs::kFileSizeLimit));
  const struct {
    const char* what;
    // Puts the hostile file in place of the good one at a path; returns the name to pass.
    NameText make;
    // The text after the label for the name passed, given the role's text for a name that
    // cannot be opened.
    std::function<std::u16string(const std::u16string& name, const NameText& openFailure)> text;
  } kinds[] = {
      {"a FIFO",
       replacedBy([](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }),
       notRegular},
      {"a folder",
       replacedBy([](const std::filesystem::path& p) { std::filesystem::create_directory(p); }),
       notRegular},
      {"a link to /dev/zero",
       replacedBy([](const std::filesystem::path& p) {
         std::filesystem::create_symlink("/dev/zero", p);
       }),
       notRegular},
      {"a sparse file one byte over the limit",
       [](const std::u16string& path) {
         std::filesystem::resize_file(std::filesystem::path(path), gfs::kFileSizeLimit + 1);
         return path;
       },
       [&](const std::u16string& name, const NameText&) {
         return u": " + name + u" is larger than " + limit + u" bytes";
       }},
      {"a name that a NUL would cut to the good file's",
       [](const std::u16string& path) { return path + std::u16string(1, u'\0') + u"x"; },
       [](const std::u16string& name, const NameText& openFailure) { return openFailure(name); }},
  };
  const struct {
    const char* what;
    std::u16string Files::*path;
    std::u16string label;
    NameText openFailure;
  } roles[] = {
      {"signature", &Files::signature, u"CMemFile::load()",
       [](const std::u16string& name) { return u": stat(" + name + u") error: -1"; }},
      {"guard", &Files::guard, u"CMemFile::load()",
       [](const std::u16string& name) { return u": stat(" + name + u") error: -1"; }},
      {"data", &Files::data, u"CSha1::calc()1",
       [](const std::u16string& name) { return u": failed to open " + name + u", errno: 22"; }},
  };
  int index = 0;
  for (const auto& kind : kinds) {
    for (const auto& role : roles) {
      const Files files = filesIn("hostile" + std::to_string(index++));
      writeSigned(files, kData, chain.signer);
      Files given = files;
      given.*role.path = kind.make(files.*role.path);
      const filetrust_test::ChildOutcome outcome = filetrust_test::outcomeInChild(
          [&] {
            gfs::CTrustManager manager(settings);
            addSigned(manager, given);
            manager.verifyFile(given.data);
          },
          kBound);
      EXPECT_EQ(outcome.failure.kind, "gfs::file_io_error") << kind.what << " as " << role.what;
      EXPECT_EQ(outcome.failure.text, role.label + kind.text(given.*role.path, role.openFailure))
          << kind.what << " as " << role.what;
    }
  }
}

TEST_F(TrustManager, AGuardPaddedPastFourGibibytesIsRefusedBeforeItIsRead) {
  // A genuine guard and its signature, the guard padded with a hole past 4 GiB and an
  // entry for an attacker's file appended.
  const Files files = filesIn("padded");
  writeSigned(files, kData, chain.signer);
  const uint64_t padded = (uint64_t{1} << 32) + 64;
  std::filesystem::resize_file(std::filesystem::path(files.guard), padded);
  {
    std::fstream guard(std::filesystem::path(files.guard),
                       std::ios::binary | std::ios::in | std::ios::out);
    guard.seekp(static_cast<std::streamoff>(padded));
    guard << "\r\n" << guardListing("evil.xml", "evil data");
  }
  const filetrust_test::ChildOutcome outcome = filetrust_test::outcomeInChild(
      [&] {
        gfs::CTrustManager manager(settings);
        addSigned(manager, files);
      },
      kBound);
  EXPECT_EQ(outcome.failure.kind, "gfs::file_io_error");
  EXPECT_EQ(outcome.failure.text, u"CMemFile::load(): " + files.guard + u" is larger than " +
                                      filetrust_test::wide(std::to_string(gfs::kFileSizeLimit)) +
                                      u" bytes");
  EXPECT_LT(outcome.peakGrowthKiB, 64 * 1024) << "nothing of the file's size was allocated";
}

TEST_F(TrustManager, AFailedGuardLeavesTheReportOfAManagerThatNeverSawIt) {
  const Files kept = filesIn("kept");
  const std::string keptGuard = guardListing("other.xml", kData);
  put(kept.guard, keptGuard);
  put(kept.signature, signDetached(keptGuard, chain.signer, carried()));
  const testpki::Chain lookAlike = testpki::makeChain(names, testpki::freshKeys());
  const struct {
    const char* what;
    // Writes the offered files, each of which lists the data file.
    std::function<void(const Files&)> offer;
  } offers[] = {
      {"a guard changed after signing",
       [&](const Files& f) {
         writeSigned(f, kData, chain.signer);
         put(f.guard, guardListing("config.xml", kData) + "\r\n");
       }},
      {"a look-alike chain",
       [&](const Files& f) {
         writeSignedCarrying(f, kData, lookAlike.signer, testpki::carriedCertificates(lookAlike));
       }},
      {"a guard over the size limit",
       [&](const Files& f) {
         writeSigned(f, kData, chain.signer);
         std::filesystem::resize_file(std::filesystem::path(f.guard), gfs::kFileSizeLimit + 1);
       }},
      {"a signature that is a folder",
       [&](const Files& f) {
         writeSigned(f, kData, chain.signer);
         std::filesystem::remove(std::filesystem::path(f.signature));
         std::filesystem::create_directory(std::filesystem::path(f.signature));
       }},
  };
  gfs::CTrustManager neverOffered(settings);
  addSigned(neverOffered, kept);
  int index = 0;
  for (const auto& o : offers) {
    const Files offered = filesIn("offered" + std::to_string(index++));
    o.offer(offered);
    gfs::CTrustManager manager(settings);
    addSigned(manager, kept);
    EXPECT_NE(failureOf([&] { manager.addGuardFile(offered.signature, offered.guard); }).kind,
              "none")
        << o.what;
    const Failure after = failureOf([&] { manager.verifyFile(offered.data); });
    const Failure expected = failureOf([&] { neverOffered.verifyFile(offered.data); });
    EXPECT_EQ(after.kind, "gfs::file_not_trusted_error") << o.what;
    EXPECT_EQ(after.kind, expected.kind) << o.what;
    EXPECT_EQ(after.text, expected.text) << o.what;
  }
}

}  // namespace

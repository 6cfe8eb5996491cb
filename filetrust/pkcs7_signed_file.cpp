/*
 * Verifies a PKCS #7 signature in stages: the message is decoded, its signatures are checked over
 * the content, and then the signers' certificates are judged. verify fixes that order.
 * readSignedData sorts the signers by whether a path to an anchor can be built, and verifySigners
 * or verifyWithLots then applies the time, signature and restriction checks. Signer lists hold
 * pointers borrowed from the decoded message, so the message handle must outlive them. A failed
 * stage leaves by exception, and toolkit errors are discarded wherever they are translated into
 * one of the component's own results.
 */
#include "filetrust/pkcs7_signed_file.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <initializer_list>
#include <utility>

#include "filetrust/errors.h"
#include "filetrust/file_size_limit.h"
#include "filetrust/lots_file.h"
#include "filetrust/signer_info.h"
#include "filetrust/toolkit_status.h"

namespace gfs {
namespace {

constexpr char16_t kVerifyLabel[] = u"CPkcs7SignedFile::verify()";
constexpr char16_t kSignerLabel[] = u"CPkcs7SignedFile::verifySignerCerts()";
constexpr char16_t kPathLabel[] = u"CPkcs7SignedFile::verifyCertPath()";

// Frees the stack and drops one reference on each certificate in it, which is what a stack from
// CMS_get1_certs needs.
void freeCertificates(STACK_OF(X509) * certificates) { sk_X509_pop_free(certificates, X509_free); }

// The certificates a message carries (none: an empty handle).
CScopedHandle<STACK_OF(X509)> carriedCertificates(CMS_ContentInfo* message) {
  // CMS_get1_certs returns a new stack with its own references, so the handle does not depend on
  // message staying alive.
  return CScopedHandle<STACK_OF(X509)>(freeCertificates, CMS_get1_certs(message));
}

// Reason codes are numbered per library, so the library is compared first; otherwise an unrelated
// error with the same number would count as a CMS reason.
bool isCmsReason(unsigned long error, std::initializer_list<int> reasons) {
  if (ERR_GET_LIB(error) != ERR_LIB_CMS) return false;
  for (int reason : reasons) {
    if (ERR_GET_REASON(error) == reason) return true;
  }
  return false;
}

// Decodes a DER PKCS #7 message within the toolkit context; null when it does not decode.
CScopedHandle<CMS_ContentInfo> decodeMessage(const CCertContext& context,
                                             const std::vector<uint8_t>& bytes) {
  CScopedHandle<CMS_ContentInfo> message(CMS_ContentInfo_free);
  // d2i frees the object it was given when decoding fails.
  CMS_ContentInfo* decoded = CMS_ContentInfo_new_ex(context.get(), nullptr);
  // A null here means the object could not be allocated. The result looks the same as undecodable
  // bytes, so verifyIsSignedDataMsg looks at the last toolkit error to tell the two apart.
  if (decoded == nullptr) return message;
  // d2i advances the pointer it is given, so it gets a separate cursor. Decoding into the object
  // made above keeps the message tied to the context's library context.
  const unsigned char* cursor = bytes.data();
  message.reset(d2i_CMS_ContentInfo(&decoded, &cursor, static_cast<long>(bytes.size())));
  return message;
}

bool isSignedData(CMS_ContentInfo* message) {
  // Other CMS types, such as enveloped data, decode just as well, so a successful decode alone
  // does not show that there are signers to check.
  return OBJ_obj2nid(CMS_get0_type(message)) == NID_pkcs7_signed;
}

}  // namespace

CPkcs7SignedFile::CPkcs7SignedFile(const std::u16string& signatureFile) : CFile(signatureFile) {}

CPkcs7SignedFile::~CPkcs7SignedFile() = default;

bool CPkcs7SignedFile::hasContentFile() const { return !contentFile_.empty(); }

void CPkcs7SignedFile::setContentFile(const std::u16string& fileName) { contentFile_ = fileName; }

void CPkcs7SignedFile::setLotsFile(const std::u16string& fileName) { lotsFile_ = fileName; }

std::u16string CPkcs7SignedFile::getContentFile() const { return contentFile_; }

// The signature message is decoded before the content file is loaded, so a malformed message fails
// without the content being read. The database receives its anchors and candidates before
// readSignedData builds the first path. signerName is assigned last and keeps its earlier value
// when any step throws.
void CPkcs7SignedFile::verify(CCertContext& context,
                              const std::vector<CCertRestriction>& restrictions,
                              const CCertList& trustedRoots) {
  std::vector<uint8_t> signature;
  CMemFile::load(name, signature);
  const CScopedHandle<CMS_ContentInfo> message =
      verifyIsSignedDataMsg(kVerifyLabel, context, signature);

  // The roots are the only trust anchors; the message's certificates may complete a path.
  CCertDatabase database = context.bindDatabase(context.databaseName());
  database.addAnchors(trustedRoots);
  database.addCandidates(carriedCertificates(message.get()).get());

  // Without a content file this handle stays empty, and CMS_verify then works on content embedded
  // in the message.
  CScopedHandle<BIO> content(BIO_free_all);
  if (hasContentFile()) content = loadContentData(context, contentFile_);
  const SortedSigners signers =
      readSignedData(kVerifyLabel, context, message.get(), content.get(), database);

  // Without a list, signers that do not chain are left out: if A chains and B does not, only A
  // goes through verifySigners, although the signatures of both were checked in readSignedData.
  // With a list, B must be admitted too.
  if (lotsFile_.empty()) {
    checkTrustedSigners(kVerifyLabel, signers.verified);
    verifySigners(context, database, signers.verified, restrictions, nullptr);
  } else {
    verifyWithLots(kVerifyLabel, context, database, signers, restrictions);
  }
  // One of the two lists is not empty here, because checkTrustedSigners has thrown otherwise;
  // front() relies on that. A chained signer is named in preference to a listed one.
  const SignerList& accepted = signers.verified.empty() ? signers.unverified : signers.verified;
  signerName = CCert(signerCertificate(accepted.front())).getLdapNameString();
}

// The returned chain borrows the bytes held by content_, so it must not be used once a later call
// has replaced them.
CScopedHandle<BIO> CPkcs7SignedFile::loadContentData(const CCertContext& /*context*/,
                                                     const std::u16string& fileName) {
  content_ = CMemFile::loadShared(fileName);
  // A read-only view of the kept bytes: the signature is checked over exactly them. Their
  // size fits an int, as kFileSizeLimit does.
  // The view sits behind a buffering stage: given a memory stream itself, the toolkit's
  // signature check copies it and loses that copy when the message names a digest it
  // cannot compute.
  static const uint8_t kNoBytes = 0;
  // data() of an empty buffer may be null, which BIO_new_mem_buf refuses. An empty file therefore
  // points at one static byte with length 0 and is checked as empty content.
  const void* bytes = content_->empty() ? &kNoBytes : content_->data();
  BIO* const view = BIO_new_mem_buf(bytes, static_cast<int>(content_->size()));
  // The buffer is not created when the view failed, so the single test below covers both
  // allocations.
  CScopedHandle<BIO> content(BIO_free_all, view ? BIO_new(BIO_f_buffer()) : nullptr);
  if (!content) {
    // The view is not yet linked to the handle and has to be freed by hand; BIO_free accepts null
    // if it was the view that failed.
    BIO_free(view);
    throwToolkitFailure(u"CPkcs7SignedFile::getSigningTime()", u"C_WriteDataMsg()");
  }
  // From here on BIO_free_all on the buffer releases the view as well.
  BIO_push(content.get(), view);
  return content;
}

// The caller decides what counts: verify passes only the chained signers, while verifyWithLots
// passes chained and unchained ones together.
void CPkcs7SignedFile::checkTrustedSigners(const std::u16string& label,
                                           const SignerList& signers) const {
  if (!signers.empty()) return;
  throw bad_chain_error(label,
                        name + u": no signer certificate chains to any trusted root certificate.");
}

CScopedHandle<CMS_ContentInfo> CPkcs7SignedFile::verifyIsSignedDataMsg(
    const std::u16string& label, const CCertContext& context,
    const std::vector<uint8_t>& bytes) const {
  CScopedHandle<CMS_ContentInfo> message = decodeMessage(context, bytes);
  if (!message) {
    // Running out of memory says nothing about the file, so it is reported as a toolkit failure
    // and not as bad data.
    if (ERR_GET_REASON(ERR_peek_last_error()) == ERR_R_MALLOC_FAILURE) {
      throwToolkitFailure(u"CPkcs7SignedFile::verifyIsSignedDataMsg()", u"C_WriteDataMsg()");
    }
    // The decoding error is now expressed by the exception; left queued, it could be taken for the
    // cause of a later failure.
    discardToolkitErrors();
    throw bad_data_error(label, name + u": error - not a PKCS #7 file.");
  }
  if (!isSignedData(message.get())) {
    throw bad_data_error(label, name + u": error - not a PKCS #7 Signed Data Message.");
  }
  return message;
}

// With signature file a.p7s and content file a.bin the text reads "a.p7s: invalid signature for
// a.bin."; without a content file it ends after "signature".
void CPkcs7SignedFile::throwBadSignature(const std::u16string& label) const {
  std::u16string text = name + u": invalid signature";
  if (hasContentFile()) text += u" for " + contentFile_;
  throw bad_sig_error(label, text + u".");
}

void CPkcs7SignedFile::throwCertExpired(const std::u16string& label,
                                        const CCert& certificate) const {
  throw bad_cert_error(label, name + u": certificate expired: " + certificate.getLdapNameString());
}

// The first signer that fails ends the loop by exception. An empty list passes silently, so
// callers run checkTrustedSigners beforehand. A null lotsDatabase selects the path check in
// verifySignerCerts.
void CPkcs7SignedFile::verifySigners(const CCertContext& context, const CCertDatabase& database,
                                     const SignerList& signers,
                                     const std::vector<CCertRestriction>& restrictions,
                                     const CCertDatabase* lotsDatabase) {
  for (CMS_SignerInfo* signer : signers) {
    verifySignerCerts(context, database, signer, restrictions, lotsDatabase);
  }
}

void CPkcs7SignedFile::verifySignersWithLots(const CCertContext& context,
                                             const CCertDatabase& database,
                                             const SignerList& signers,
                                             const std::vector<CCertRestriction>& restrictions,
                                             const CCertDatabase* lotsDatabase) {
  verifySigners(context, database, signers, restrictions, lotsDatabase);
}

void CPkcs7SignedFile::verifySignerCerts(const CCertContext& context, const CCertDatabase& database,
                                         CMS_SignerInfo* signer,
                                         const std::vector<CCertRestriction>& restrictions,
                                         const CCertDatabase* lotsDatabase) {
  int64_t signingTime = 0;
  // A signer without a usable signing time is refused, since certificate validity is judged at
  // that time and not at the current one.
  if (!getSigningTime(signer, signingTime)) {
    throwToolkitFailure(kSignerLabel, u"C_GetSigningTimeAttribute()");
  }
  if (!identifiedByIssuerSerial(signer)) {
    throw securitylib_error(kSignerLabel, u"signerCertId set to a unsupported type");
  }
  // The certificate that verified the signature is the one whose path is checked.
  X509* certificate = signerCertificate(signer);
  if (certificate == nullptr) {
    throw securitylib_error(kSignerLabel, u"could not find signer certificate in the database");
  }
  const CCert signerCert(certificate);
  // Without a list database the whole path up to an anchor is checked; with one, only the signer's
  // own certificate is.
  if (lotsDatabase == nullptr) {
    verifyCertPath(context, signerCert, database, signingTime, restrictions);
    return;
  }
  signerCert.getCertFields();
  // A listed entry admits exactly its own certificate, not one that merely shares its
  // issuer and serial number.
  if (!lotsDatabase->holds(certificate)) {
    throw signer_not_in_lots_error(kSignerLabel,
                                   u"The signer's certificate was not found in the LOTS.", 0);
  }
  // Passing the certificate twice makes it its own issuer: its signature is checked with its own
  // key, and the SHA-1 of that key also stands for the authority key.
  verifyPathCertificate(kSignerLabel, signerCert, signerCert, signingTime, restrictions);
}

void CPkcs7SignedFile::verifyCertPath(const CCertContext& context, const CCert& signerCertificate,
                                      const CCertDatabase& database, int64_t signingTime,
                                      const std::vector<CCertRestriction>& restrictions) {
  const CCertPath& path = database.buildPath(context.get(), signerCertificate.get());
  // No certificates means no path was found; the verdict travels in the exception as the reason.
  if (!path.certificates) {
    throw securitylib_error(kPathLabel, u"C_BuildCertPath()", static_cast<uint32_t>(path.verdict));
  }
  const int length = sk_X509_num(path.certificates.get());
  for (int i = 0; i < length; ++i) {
    const CCert certificate(sk_X509_value(path.certificates.get(), i));
    // Each certificate is paired with the next, and the last with itself. For a path of three the
    // pairs are 0 with 1, 1 with 2, and 2 with 2.
    const CCert issuer(sk_X509_value(path.certificates.get(), i + 1 < length ? i + 1 : i));
    verifyPathCertificate(kPathLabel, certificate, issuer, signingTime, restrictions);
  }
}

// Checks the signatures of the whole message first and sorts signers only after that succeeded.
// CMS_BINARY keeps the content bytes from being translated as text, and CMS_NO_SIGNER_CERT_VERIFY
// leaves out the toolkit's own chain check.
CPkcs7SignedFile::SortedSigners CPkcs7SignedFile::readSignedData(
    const std::u16string& label, const CCertContext& context, CMS_ContentInfo* message,
    BIO* content, const CCertDatabase& database) const {
  // Signatures only: paths are built below, with the component's own rules.
  if (CMS_verify(message, nullptr, nullptr, content, nullptr,
                 CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
    const unsigned long error = ERR_peek_last_error();
    // Only these reasons mean that the signature does not match. Errors outside both groups end as
    // a toolkit failure, so they are not mistaken for a verdict on the file.
    if (isCmsReason(error, {CMS_R_CONTENT_VERIFY_ERROR, CMS_R_VERIFICATION_FAILURE})) {
      discardToolkitErrors();
      throwBadSignature(label);
    }
    // A signer whose certificate the message lacks, or none at all: nobody is verified.
    if (isCmsReason(error, {CMS_R_SIGNER_CERTIFICATE_NOT_FOUND, CMS_R_NO_SIGNERS})) {
      discardToolkitErrors();
      // Both lists are empty, which checkTrustedSigners later turns into bad_chain_error. One
      // signer without a certificate is enough to lose the others too.
      return {};
    }
    throwToolkitFailure(label, u"C_ReadSignedDataMsg()");
  }
  SortedSigners sorted;
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(message);
  for (int i = 0; i < sk_CMS_SignerInfo_num(signers); ++i) {
    CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(signers, i);
    // Only the existence of a path matters here; its certificates are checked later in
    // verifyCertPath. Message order is kept within each list, so verify names the first chained
    // signer.
    const bool chains = static_cast<bool>(
        database.buildPath(context.get(), signerCertificate(signer)).certificates);
    (chains ? sorted.verified : sorted.unverified).push_back(signer);
  }
  return sorted;
}

void CPkcs7SignedFile::verifyWithLots(const std::u16string& label, CCertContext& context,
                                      const CCertDatabase& database, const SortedSigners& signers,
                                      const std::vector<CCertRestriction>& restrictions) {
  // The listed certificates get a database of their own, used only for the holds check, so they do
  // not help build paths for the message's signers.
  CCertDatabase lotsDatabase = context.bindDatabase(context.lotsDatabaseName());
  CLotsFile lots(lotsFile_);
  try {
    lots.read();
  } catch (const lotsfile_error& e) {
    // Rethrown with a prefix that tells a list failure from one of the signature file; code and
    // values are passed on unchanged.
    throw lotsfile_error(std::string("Error validating LOTS; ") + e.what(), e.code(), e.value1(),
                         e.value2());
  }
  // Set before the message's own signers are checked, so it can hold a name even when verification
  // fails afterwards.
  lotsSignerName = lots.signerName();
  const CScopedHandle<CMS_ContentInfo> list = decodeMessage(context, lots.content());
  if (!list || !isSignedData(list.get())) throwToolkitFailure(label, u"C_ReadSignedDataMsg()");
  lotsDatabase.addCandidates(carriedCertificates(list.get()).get());

  // A message without any signer vouches for nothing, listed or not.
  SignerList all = signers.verified;
  all.insert(all.end(), signers.unverified.begin(), signers.unverified.end());
  checkTrustedSigners(label, all);
  // Every accepted signer meets the time and restriction checks: those that chain to a
  // trusted root along their path, the others as listed certificates.
  verifySigners(context, database, signers.verified, restrictions, nullptr);
  verifySignersWithLots(context, database, signers.unverified, restrictions, &lotsDatabase);
}

// Runs the checks for one certificate in the order validity, issuer's signature, restriction; the
// first failure decides which exception the caller sees.
void CPkcs7SignedFile::verifyPathCertificate(
    const std::u16string& label, const CCert& certificate, const CCert& issuer, int64_t signingTime,
    const std::vector<CCertRestriction>& restrictions) const {
  // A certificate that has expired since still passes if it was valid at signingTime.
  if (certificate.isExpired(signingTime)) throwCertExpired(label, certificate);
  const CScopedHandle<EVP_PKEY> issuerKey = issuer.getPublicKey();
  certificate.verifySignature(issuerKey.get());
  // The own key must be of a kind the component takes, though only its SHA-1 is used.
  certificate.getPublicKey();
  CCertRestriction applying;
  // A false result covers both no matching restriction and several, and either is refused. With an
  // empty list, applying stays without expectations, so the comparison below demands nothing.
  if (!findRestriction(restrictions, certificate, applying) && !restrictions.empty()) {
    throw bad_cert_error(
        label, name + u": missing restrictions on certificate: " + certificate.getLdapNameString());
  }
  if (!applying.matches(certificate.getCertFields(), issuer.getKeySha1(),
                        certificate.getKeySha1())) {
    throw bad_cert_error(label, name + u": certificate restrictions do not verify: " +
                                    certificate.getLdapNameString());
  }
}

}  // namespace gfs

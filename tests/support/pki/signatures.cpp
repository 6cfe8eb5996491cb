#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "kit_internal.h"
#include "test_pki.h"

namespace testpki {
namespace {

using internal::check;
using internal::Owned;

void freeBio(BIO* bio) { BIO_free_all(bio); }
void freeCertificateList(STACK_OF(X509) * list) { sk_X509_free(list); }

// Adds the signing-time attribute: UTCTime up to 2049, GeneralizedTime after.
void addSigningTime(CMS_SignerInfo* signerInfo, int64_t signingTime) {
  Owned<ASN1_TIME, ASN1_TIME_free> time(ASN1_TIME_set(nullptr, signingTime));
  check(time != nullptr, "signing time");
  check(CMS_signed_add1_attr_by_NID(signerInfo, NID_pkcs9_signingTime, time->type, time.get(),
                                    -1) == 1,
        "signing-time attribute");
}

}  // namespace

std::vector<Certificate> carriedCertificates(const Chain& chain) {
  return {chain.signer.certificate, chain.intermediate.certificate};
}

std::vector<uint8_t> sign(const std::vector<uint8_t>& content, const Issued& signer,
                          const SignOptions& options) {
  // Borrowed entries: CMS takes its own references.
  Owned<STACK_OF(X509), freeCertificateList> carried(sk_X509_new_null());
  check(carried != nullptr, "certificate list");
  for (const Certificate& certificate : options.certificates) {
    check(sk_X509_push(carried.get(), certificate.get()) > 0, "certificate list entry");
  }
  const unsigned int flags = CMS_BINARY | CMS_PARTIAL | (options.detached ? CMS_DETACHED : 0);
  Owned<CMS_ContentInfo, CMS_ContentInfo_free> message(
      CMS_sign(nullptr, nullptr, carried.get(), nullptr, flags));
  check(message != nullptr, "signed message");
  const unsigned int signerFlags = flags | CMS_NOCERTS |
                                   (options.signerByKeyId ? CMS_USE_KEYID : 0) |
                                   (options.signingTime ? 0 : CMS_NOATTR);
  CMS_SignerInfo* signerInfo = CMS_add1_signer(message.get(), signer.certificate.get(),
                                               signer.key.get(), EVP_sha256(), signerFlags);
  check(signerInfo != nullptr, "signer");
  if (options.signingTime) addSigningTime(signerInfo, *options.signingTime);
  // An empty content needs a buffer all the same: the toolkit refuses a null one.
  static const uint8_t kNoContent = 0;
  Owned<BIO, freeBio> data(BIO_new_mem_buf(content.empty() ? &kNoContent : content.data(),
                                           static_cast<int>(content.size())));
  check(data != nullptr, "content");
  check(CMS_final(message.get(), data.get(), nullptr, flags & ~CMS_PARTIAL) == 1, "final");
  unsigned char* der = nullptr;
  const int length = i2d_CMS_ContentInfo(message.get(), &der);
  check(length > 0, "encode message");
  std::vector<uint8_t> bytes(der, der + length);
  OPENSSL_free(der);
  return bytes;
}

}  // namespace testpki

/*
 * Decodes a base64 message, checks its signatures and, if asked, its signers' chains, and keeps
 * the outcome for later questions. Verify drives the work through VerifyMessage, which runs
 * DecodeBase64, CheckSignatures and CheckChains in that order and stops at the first failure.
 * Results gather in a local Verified and move into the object only on success, so get_Content and
 * get_Signers describe the last message that succeeded. OpenSSL errors are turned into HRESULTs on
 * the way, which relies on the thread's error queue staying intact until then.
 */
#include "signed_data.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509_vfy.h>

#include <string>
#include <utility>
#include <vector>

#include "certificates.h"
#include "com_object.h"
#include "machine_roots.h"
#include "openssl_ptr.h"

namespace capicom {
namespace {

// Frees the stack and one reference to each certificate in it, matching what CMS_get1_certs hands
// over. It gives OpenSslPtr the one-argument function it needs.
void FreeCertificates(STACK_OF(X509) * certificates) { sk_X509_pop_free(certificates, X509_free); }

using Message = OpenSslPtr<CMS_ContentInfo, CMS_ContentInfo_free>;
using Certificates = OpenSslPtr<STACK_OF(X509), FreeCertificates>;

// The bytes of base64 text (line breaks allowed); false when it is not base64.
bool DecodeBase64(BSTR text, std::vector<uint8_t>* bytes) {
  const UINT length = SysStringLen(text);
  std::string ascii;
  ascii.reserve(length);
  for (UINT i = 0; i < length; ++i) {
    // Narrowing would otherwise turn other characters into valid base64: U+0141 would become 0x41,
    // the letter A.
    if (text[i] > 0x7F) return false;
    ascii.push_back(static_cast<char>(text[i]));
  }
  const OpenSslPtr<EVP_ENCODE_CTX, EVP_ENCODE_CTX_free> context(EVP_ENCODE_CTX_new());
  if (!context) return false;
  // Room for three bytes per four characters and one spare group. "TWFu" gets 6 bytes and is cut
  // down to the 3 decoded ones below.
  bytes->assign(ascii.size() / 4 * 3 + 3, 0);
  int written = 0;
  int tail = 0;
  EVP_DecodeInit(context.get());
  if (EVP_DecodeUpdate(context.get(), bytes->data(), &written,
                       reinterpret_cast<const unsigned char*>(ascii.data()),
                       static_cast<int>(ascii.size())) < 0 ||
      EVP_DecodeFinal(context.get(), bytes->data() + written, &tail) != 1) {
    return false;
  }
  bytes->resize(static_cast<size_t>(written + tail));
  // Empty text decodes without error but holds no message, so it is refused too.
  return !bytes->empty();
}

// The result a failed signature check stands for.
HRESULT SignatureFailure() {
  // Peeks at the newest entry without removing it, so this must run before other OpenSSL calls add
  // errors. Errors from libraries other than CMS end as E_FAIL.
  const unsigned long error = ERR_peek_last_error();
  if (ERR_GET_LIB(error) == ERR_LIB_CMS) {
    switch (ERR_GET_REASON(error)) {
      case CMS_R_SIGNER_CERTIFICATE_NOT_FOUND:
        return CRYPT_E_SIGNER_NOT_FOUND;
      case CMS_R_CONTENT_VERIFY_ERROR:
      case CMS_R_VERIFICATION_FAILURE:
        return NTE_BAD_SIGNATURE;
      default:
        break;
    }
  }
  return E_FAIL;
}

// The result a chain verdict of the toolkit stands for.
HRESULT ChainFailure(int verdict) {
  // The first group covers chains that end without reaching a trusted root, including a
  // self-signed signer. Verdicts not listed, such as an exceeded path length, become the general
  // CERT_E_CHAINING.
  switch (verdict) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
      return CERT_E_UNTRUSTEDROOT;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return CERT_E_EXPIRED;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
      return TRUST_E_CERT_SIGNATURE;
    default:
      return CERT_E_CHAINING;
  }
}

// What a message holds once its signatures verified.
struct Verified {
  std::vector<uint8_t> content;
  std::vector<SharedCertificate> signers;
};

// Checks every signer's signature over the message's content.
HRESULT CheckSignatures(CMS_ContentInfo* message, Verified* verified) {
  if (sk_CMS_SignerInfo_num(CMS_get0_SignerInfos(message)) == 0) {
    ASN1_OCTET_STRING** content = CMS_get0_content(message);
    if (content == nullptr || *content == nullptr) return CRYPT_E_ASN1_BADTAG;
    const uint8_t* data = ASN1_STRING_get0_data(*content);
    verified->content.assign(data, data + ASN1_STRING_length(*content));
    return S_OK;
  }
  const OpenSslPtr<BIO, BIO_free_all> content(BIO_new(BIO_s_mem()));
  if (!content) return E_OUTOFMEMORY;
  // Signer certificates are looked up in the message itself, as none are passed in. CMS_BINARY
  // keeps line endings from being translated, and the chain check is switched off because
  // CheckChains does it on request.
  if (CMS_verify(message, nullptr, nullptr, nullptr, content.get(),
                 CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
    return SignatureFailure();
  }
  char* data = nullptr;
  const long length = BIO_get_mem_data(content.get(), &data);
  verified->content.assign(data, data + length);
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(message);
  for (int i = 0; i < sk_CMS_SignerInfo_num(signers); ++i) {
    X509* certificate = nullptr;
    // CMS_verify has attached each signer's certificate by now, so this loop must follow it. The
    // pointer is borrowed from the message, which VerifyMessage frees, hence the reference of our
    // own.
    CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(signers, i), nullptr, &certificate, nullptr,
                             nullptr);
    SharedCertificate shared = ShareCertificate(certificate);
    if (!shared) return E_OUTOFMEMORY;
    verified->signers.push_back(std::move(shared));
  }
  return S_OK;
}

// Checks that every signer chains to a root the machine trusts, now.
HRESULT CheckChains(CMS_ContentInfo* message, const std::vector<SharedCertificate>& signers) {
  const auto roots = LoadMachineRoots();
  // Certificates in the message only help to build the path; trust comes from roots alone. This
  // may be null when the message carries none.
  const Certificates carried(CMS_get1_certs(message));
  for (const SharedCertificate& signer : signers) {
    const OpenSslPtr<X509_STORE_CTX, X509_STORE_CTX_free> chain(X509_STORE_CTX_new());
    if (!roots || !chain ||
        X509_STORE_CTX_init(chain.get(), roots.get(), signer.get(), carried.get()) != 1) {
      return E_OUTOFMEMORY;
    }
    // No time is set on the context, so validity is judged at the current time. The first signer
    // that fails decides the result.
    if (X509_verify_cert(chain.get()) != 1) {
      return ChainFailure(X509_STORE_CTX_get_error(chain.get()));
    }
  }
  return S_OK;
}

HRESULT VerifyMessage(BSTR text, LONG verifyFlag, Verified* verified) {
  std::vector<uint8_t> der;
  if (!DecodeBase64(text, &der)) return CRYPT_E_ASN1_BADTAG;
  const unsigned char* cursor = der.data();
  const Message message(d2i_CMS_ContentInfo(nullptr, &cursor, static_cast<long>(der.size())));
  if (!message) return CRYPT_E_ASN1_BADTAG;
  // Must come before CheckSignatures, which reads signer infos that only signed data has. An
  // enveloped message, for example, ends here.
  if (OBJ_obj2nid(CMS_get0_type(message.get())) != NID_pkcs7_signed) {
    return CRYPT_E_INVALID_MSG_TYPE;
  }
  HRESULT result = CheckSignatures(message.get(), verified);
  // Any other flag value leaves the chains unchecked.
  if (SUCCEEDED(result) && verifyFlag == CAPICOM_VERIFY_SIGNATURE_AND_CERTIFICATE) {
    result = CheckChains(message.get(), verified->signers);
  }
  return result;
}

class SignedData : public ComObject<ISignedData, IID_ISignedData> {
 public:
  HRESULT get_Content(BSTR* content) override {
    if (content == nullptr) return E_POINTER;
    *content = SysAllocStringByteLen(reinterpret_cast<const char*>(verified_.content.data()),
                                     static_cast<UINT>(verified_.content.size()));
    return *content != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT get_Signers(ISigners** signers) override {
    // Passes a copy of the list, so a collection already handed out is unaffected by a later
    // Verify.
    return MakeSigners(verified_.signers, signers);
  }

  HRESULT Verify(BSTR signedMessage, VARIANT_BOOL detached, LONG verifyFlag) override {
    if (detached != VARIANT_FALSE) return E_NOTIMPL;
    Verified verified;
    const HRESULT result = VerifyMessage(signedMessage, verifyFlag, &verified);
    // Cleared only after SignatureFailure has read the queue, so that errors of this call do not
    // linger on the thread for later OpenSSL users.
    ERR_clear_error();
    if (SUCCEEDED(result)) verified_ = std::move(verified);
    return result;
  }

 private:
  Verified verified_;
};

}  // namespace

HRESULT MakeSignedData(REFIID iid, void** out) { return MakeObject<SignedData>(iid, out); }

}  // namespace capicom

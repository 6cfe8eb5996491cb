/*
 * Turns a list of OpenSSL certificates into COM objects that a caller walks from collection to
 * signer to certificate to subject name. Each step down makes a new object through MakeObject, so
 * asking twice gives two distinct objects. The X509 itself is shared by reference count, so an
 * object stays usable after its parent is released. The certificate members are const and never
 * change after construction.
 */
#include "certificates.h"

#include <openssl/bio.h>

#include <string>
#include <utility>

#include "com_object.h"
#include "winplat/text.h"

namespace capicom {
namespace {

class Certificate : public ComObject<ICertificate, IID_ICertificate> {
 public:
  explicit Certificate(SharedCertificate certificate) : certificate_(std::move(certificate)) {}

  HRESULT get_SubjectName(BSTR* name) override {
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    const OpenSslPtr<BIO, BIO_free_all> text(BIO_new(BIO_s_mem()));
    // Most specific attribute first, separated by ", ", UTF-8 kept as it is.
    const unsigned long flags =
        (XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB & ~XN_FLAG_SEP_MASK) | XN_FLAG_SEP_CPLUS_SPC;
    if (!text ||
        X509_NAME_print_ex(text.get(), X509_get_subject_name(certificate_.get()), 0, flags) < 0) {
      return E_OUTOFMEMORY;
    }
    // The BIO owns these bytes and they have no zero terminator, so the length goes along and the
    // conversion must happen while text is alive.
    char* data = nullptr;
    const long length = BIO_get_mem_data(text.get(), &data);
    const std::u16string wide =
        winplat::Utf8ToWide(std::string_view(data, static_cast<size_t>(length)));
    *name = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 private:
  const SharedCertificate certificate_;
};

class Signer : public ComObject<ISigner, IID_ISigner> {
 public:
  explicit Signer(SharedCertificate certificate) : certificate_(std::move(certificate)) {}

  HRESULT get_Certificate(ICertificate** certificate) override {
    // MakeObject answers a null certificate pointer with E_POINTER.
    return MakeObject<Certificate>(IID_ICertificate, reinterpret_cast<void**>(certificate),
                                   certificate_);
  }

 private:
  const SharedCertificate certificate_;
};

class Signers : public ComObject<ISigners, IID_ISigners> {
 public:
  explicit Signers(std::vector<SharedCertificate> certificates)
      : certificates_(std::move(certificates)) {}

  HRESULT get_Item(LONG index, VARIANT* signer) override {
    if (signer == nullptr) return E_POINTER;
    // Emptied before the index check, so a refused index still leaves a VARIANT that can be
    // cleared. With two signers, 1 and 2 give elements 0 and 1, while 0 and 3 give E_INVALIDARG.
    VariantInit(signer);
    if (index < 1 || static_cast<size_t>(index) > certificates_.size()) return E_INVALIDARG;
    const HRESULT result =
        MakeObject<Signer>(IID_IUnknown, reinterpret_cast<void**>(&signer->punkVal),
                           certificates_[static_cast<size_t>(index) - 1]);
    // Set only once punkVal holds a reference, which the VARIANT then owns; after a failure it
    // stays VT_EMPTY.
    if (SUCCEEDED(result)) signer->vt = VT_UNKNOWN;
    return result;
  }

  HRESULT get_Count(LONG* count) override {
    if (count == nullptr) return E_POINTER;
    *count = static_cast<LONG>(certificates_.size());
    return S_OK;
  }

 private:
  const std::vector<SharedCertificate> certificates_;
};

}  // namespace

HRESULT MakeSigners(std::vector<SharedCertificate> certificates, ISigners** out) {
  return MakeObject<Signers>(IID_ISigners, reinterpret_cast<void**>(out), std::move(certificates));
}

}  // namespace capicom

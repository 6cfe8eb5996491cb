// Message texts of the COM and certificate-verification results.
#include "winplat/com.h"
#include "winplat/format.h"

namespace winplat {

std::u16string ResultMessageText(HRESULT result) {
  static constexpr struct {
    HRESULT result;
    const char16_t* text;
  } kTexts[] = {
      {E_FAIL, u"Unspecified error"},
      {E_INVALIDARG, u"The parameter is incorrect."},
      {E_NOINTERFACE, u"No such interface supported"},
      {E_NOTIMPL, u"Not implemented"},
      {E_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation."},
      {E_POINTER, u"Invalid pointer"},
      {DISP_E_TYPEMISMATCH, u"Type mismatch."},
      {CLASS_E_NOAGGREGATION, u"Class does not support aggregation."},
      {CLASS_E_CLASSNOTAVAILABLE, u"The server does not offer this class."},
      {REGDB_E_CLASSNOTREG, u"Class not registered"},
      {CO_E_CLASSSTRING, u"Invalid class string"},
      {CO_E_ERRORINDLL, u"The server module has no class factory."},
      {NTE_BAD_SIGNATURE, u"The signature of the message does not verify."},
      {CRYPT_E_INVALID_MSG_TYPE, u"The message is not a signed message."},
      {CRYPT_E_SIGNER_NOT_FOUND, u"The signer's certificate is not in the message."},
      {CRYPT_E_ASN1_BADTAG, u"The message cannot be decoded."},
      {TRUST_E_CERT_SIGNATURE, u"The signature of a certificate of the chain does not verify."},
      {CERT_E_EXPIRED, u"A certificate of the chain is not within its validity period."},
      {CERT_E_UNTRUSTEDROOT,
       u"The certificate chain ends in a root certificate that is not trusted."},
      {CERT_E_CHAINING, u"No certificate chain to a trusted root certificate could be built."},
  };
  for (const auto& entry : kTexts) {
    if (entry.result == result) return entry.text;
  }
  return FormatW(u"Unknown error 0x%08X", static_cast<uint32_t>(result));
}

}  // namespace winplat

// The system's signed-message component as its callers reach it: the class
// "CAPICOM.SignedData" and the interfaces of a signed message, its signers and their
// certificates, by interface identifier. The server is the module capicom.dll, which
// registers itself for the machine (DllRegisterServer) and verifies certificate chains
// against the machine's root store, kept in the registry (kMachineRootStoreKey: one subkey
// per certificate, its DER in the binary value "Blob"). An object is used by one thread
// at a time.
#pragma once

#include "winplat/automation.h"
#include "winplat/com.h"
#include "winplat/types.h"

constexpr WCHAR kSignedDataProgId[] = u"CAPICOM.SignedData";
constexpr WCHAR kMachineRootStoreKey[] =
    u"SOFTWARE\\Microsoft\\SystemCertificates\\ROOT\\Certificates";

// What SignedData.Verify checks besides the signatures.
constexpr LONG CAPICOM_VERIFY_SIGNATURE_ONLY = 0;
constexpr LONG CAPICOM_VERIFY_SIGNATURE_AND_CERTIFICATE = 1;

inline constexpr CLSID CLSID_SignedData = {
    0x9BE46530, 0x5E53, 0x4E63, {0x80, 0xB2, 0xB1, 0xFB, 0x73, 0xF5, 0x16, 0xA5}};
inline constexpr IID IID_ISignedData = {
    0xAE9C454B, 0xFC65, 0x4C10, {0xB1, 0x30, 0xCD, 0x9B, 0x45, 0xBA, 0x94, 0x8B}};
inline constexpr IID IID_ISigners = {
    0x5A0780F8, 0x9E6B, 0x4BB0, {0xBF, 0x54, 0x87, 0xCD, 0x96, 0x27, 0xA8, 0xB4}};
inline constexpr IID IID_ISigner = {
    0x51017B88, 0x1913, 0x49AD, {0x82, 0xBE, 0x6B, 0xB7, 0xC4, 0x17, 0xDC, 0xF2}};
inline constexpr IID IID_ICertificate = {
    0x0BBA0B86, 0x766C, 0x4755, {0xA4, 0x43, 0x24, 0x3F, 0xF2, 0xBD, 0x8D, 0x29}};

// One certificate.
class ICertificate : public IUnknown {
 public:
  // The subject's distinguished name, most specific attribute first ("CN=..., O=...").
  virtual HRESULT get_SubjectName(BSTR* name) = 0;

 protected:
  ~ICertificate() = default;
};

// One signer of a verified message.
class ISigner : public IUnknown {
 public:
  // The signer's certificate.
  virtual HRESULT get_Certificate(ICertificate** certificate) = 0;

 protected:
  ~ISigner() = default;
};

// The signers of a verified message, numbered from 1.
class ISigners : public IUnknown {
 public:
  // Signer index (1 to Count) as a VT_UNKNOWN that answers ISigner; E_INVALIDARG beyond.
  virtual HRESULT get_Item(LONG index, VARIANT* signer) = 0;
  // The number of signers.
  virtual HRESULT get_Count(LONG* count) = 0;

 protected:
  ~ISigners() = default;
};

// A signed message: Verify checks one, then Content and Signers describe it.
class ISignedData : public IUnknown {
 public:
  // The content of the last verified message, as a string of its raw bytes.
  virtual HRESULT get_Content(BSTR* content) = 0;
  // The signers of the last verified message.
  virtual HRESULT get_Signers(ISigners** signers) = 0;
  // Verifies signedMessage (base64 DER PKCS #7 SignedData that carries its content):
  // every signer's signature, and with CAPICOM_VERIFY_SIGNATURE_AND_CERTIFICATE each
  // signer's chain to the machine's root store at the current time. Failures:
  // CRYPT_E_ASN1_BADTAG (undecodable), CRYPT_E_INVALID_MSG_TYPE (not SignedData),
  // CRYPT_E_SIGNER_NOT_FOUND, NTE_BAD_SIGNATURE, CERT_E_UNTRUSTEDROOT, CERT_E_EXPIRED,
  // TRUST_E_CERT_SIGNATURE, CERT_E_CHAINING; E_NOTIMPL for detached messages.
  virtual HRESULT Verify(BSTR signedMessage, VARIANT_BOOL detached, LONG verifyFlag) = 0;

 protected:
  ~ISignedData() = default;
};

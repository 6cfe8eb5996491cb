// CPkcs7SignedFile proves a detached PKCS #7 signature: that the signature file is a
// SignedData message, that its signature over the content file verifies, that a signer
// chains to a trusted root, and that every certificate of that chain was valid at the
// signing time, is correctly signed and meets the certificate restrictions. With a list of
// trusted signers, signers outside the trusted roots must be listed certificates, and every
// signer, listed or chained, meets the signing-time and restriction checks. Built
// for one verification by the thread that owns the trust manager.
#pragma once

#include <openssl/cms.h>

#include <cstdint>
#include <string>
#include <vector>

#include "filetrust/cert_context.h"
#include "filetrust/cert_database.h"
#include "filetrust/cert_list.h"
#include "filetrust/certificate.h"
#include "filetrust/file.h"
#include "filetrust/restrictions.h"
#include "filetrust/scoped_handle.h"

namespace gfs {

class CPkcs7SignedFile : public CFile {
 public:
  // Signers of the message being verified, borrowed from it.
  using SignerList = std::vector<CMS_SignerInfo*>;

  // The signature file signatureFile.
  explicit CPkcs7SignedFile(const std::u16string& signatureFile);
  CPkcs7SignedFile(const CPkcs7SignedFile&) = delete;
  CPkcs7SignedFile& operator=(const CPkcs7SignedFile&) = delete;
  ~CPkcs7SignedFile() override;

  // True when a content file is set.
  virtual bool hasContentFile() const;
  // Sets the file whose bytes are the signature's detached content.
  virtual void setContentFile(const std::u16string& fileName);
  // Sets the list of trusted signers that admits signers outside the trusted roots.
  virtual void setLotsFile(const std::u16string& fileName);
  // The content file's name.
  virtual std::u16string getContentFile() const;
  // Proves the signature against trustedRoots and restrictions; returns when every step
  // passed, otherwise throws the first failing step's exception.
  virtual void verify(CCertContext& context, const std::vector<CCertRestriction>& restrictions,
                      const CCertList& trustedRoots);
  // The named file's bytes as the signed content, kept as getContent().
  virtual CScopedHandle<BIO> loadContentData(const CCertContext& context,
                                             const std::u16string& fileName);
  // Throws bad_chain_error when signers is empty.
  virtual void checkTrustedSigners(const std::u16string& label, const SignerList& signers) const;
  // The message in bytes; bad_data_error when it is no PKCS #7 SignedData message.
  virtual CScopedHandle<CMS_ContentInfo> verifyIsSignedDataMsg(
      const std::u16string& label, const CCertContext& context,
      const std::vector<uint8_t>& bytes) const;
  // Throws bad_sig_error: the signature does not verify over the content.
  [[noreturn]] virtual void throwBadSignature(const std::u16string& label) const;
  // Throws bad_cert_error: certificate was not valid at the signing time.
  [[noreturn]] virtual void throwCertExpired(const std::u16string& label,
                                             const CCert& certificate) const;
  // verifySignerCerts for every signer, in order.
  virtual void verifySigners(const CCertContext& context, const CCertDatabase& database,
                             const SignerList& signers,
                             const std::vector<CCertRestriction>& restrictions,
                             const CCertDatabase* lotsDatabase);
  // The same, for the signers a list of trusted signers must admit.
  virtual void verifySignersWithLots(const CCertContext& context, const CCertDatabase& database,
                                     const SignerList& signers,
                                     const std::vector<CCertRestriction>& restrictions,
                                     const CCertDatabase* lotsDatabase);
  // Checks one signer: its signing time and identifier, then its certificate path
  // (without lotsDatabase) or its place in the list of trusted signers (with it).
  virtual void verifySignerCerts(const CCertContext& context, const CCertDatabase& database,
                                 CMS_SignerInfo* signer,
                                 const std::vector<CCertRestriction>& restrictions,
                                 const CCertDatabase* lotsDatabase);
  // Checks the path from signerCertificate to a trusted root: every certificate valid at
  // signingTime, signed by the next (the root by itself) and meeting its restriction.
  void verifyCertPath(const CCertContext& context, const CCert& signerCertificate,
                      const CCertDatabase& database, int64_t signingTime,
                      const std::vector<CCertRestriction>& restrictions);

  // The content bytes of the last verify (null before); proved only when it returned.
  const CFileBytes& getContent() const { return content_; }

  // The subject of the certificate that verified the accepted signer's signature.
  std::u16string signerName;
  // The subject of the list of trusted signers' own signer.
  std::u16string lotsSignerName;

 private:
  // The message's signers, sorted by whether their certificate chains to a trusted root.
  struct SortedSigners {
    SignerList verified;
    SignerList unverified;
  };

  SortedSigners readSignedData(const std::u16string& label, const CCertContext& context,
                               CMS_ContentInfo* message, BIO* content,
                               const CCertDatabase& database) const;
  void verifyWithLots(const std::u16string& label, CCertContext& context,
                      const CCertDatabase& database, const SortedSigners& signers,
                      const std::vector<CCertRestriction>& restrictions);
  void verifyPathCertificate(const std::u16string& label, const CCert& certificate,
                             const CCert& issuer, int64_t signingTime,
                             const std::vector<CCertRestriction>& restrictions) const;

  std::u16string contentFile_;
  std::u16string lotsFile_;
  CFileBytes content_;
};

}  // namespace gfs

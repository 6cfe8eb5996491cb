/*
 * Gathers trusted roots and verified guard files, then searches the guard files for one that
 * vouches for a data file. addTrustedRoot must come before addGuardFile, whose signature check
 * uses the roots gathered so far, and verifyFile consults only guards added by then.
 */
#include "filetrust/trust_manager.h"

#include "filetrust/certificate.h"
#include "filetrust/errors.h"
#include "filetrust/file.h"
#include "filetrust/pkcs7_signed_file.h"

namespace gfs {

CTrustManager::CTrustManager() : CTrustManager(builtinTrustSettings()) {}

CTrustManager::CTrustManager(const TrustSettings& settings)
    : rootCertificate(settings.rootCertificate) {
  buildDefaultRestrictions(restrictions, u"", settings);
}

void CTrustManager::addTrustedRoot() {
  CCert root;
  root.loadFromMemory(context.get(), rootCertificate.data(), rootCertificate.size());
  const CScopedHandle<EVP_PKEY> key = root.getPublicKey();
  // The root is checked with its own key and joins the list only if this does not throw.
  root.verifySignature(key.get());
  trustedRoots.addCert(root);
}

void CTrustManager::addGuardFile(const std::u16string& signatureFile,
                                 const std::u16string& guardFile) {
  CPkcs7SignedFile signedFile(signatureFile);
  signedFile.setContentFile(guardFile);
  signedFile.verify(context, restrictions, trustedRoots);
  CSignedGuardFile guard(guardFile, 0, signedFile.getContent());
  guard.signerName = signedFile.signerName;
  guardFiles.push_back(guard);
}

void CTrustManager::verifyFile(const std::u16string& dataFile) {
  bool lotsUsed = false;
  verifyFile(dataFile, lotsUsed, nullptr);
}

void CTrustManager::verifyFile(const std::u16string& dataFile, bool& lotsUsed,
                               std::u16string* signerName) {
  // One CFile for every guard file, so the data file is hashed once.
  CFile file(dataFile);
  std::u16string report = u"PackageFile:  " + file.getBaseName() + u"\r\n";
  for (CSignedGuardFile& guard : guardFiles) {
    try {
      // Only file_not_trusted_error moves on to the next guard; another exception ends the search.
      // lotsUsed and signerName are written for the first guard that vouches, and not on failure.
      guard.verify(file);
    } catch (const file_not_trusted_error& e) {
      report += e.wideWhat() + u"\r\n";
      continue;
    }
    lotsUsed = guard.lotsUsed != 0;
    if (signerName != nullptr) *signerName = guard.signerName;
    return;
  }
  throw file_not_trusted_error(report);
}

}  // namespace gfs

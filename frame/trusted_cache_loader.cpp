#include "frame/trusted_cache_loader.h"

#include "winplat/files.h"

namespace vn {

using namespace vnVerifyTrust;

VNRESULT CTalInterfaceTrustedCacheLoader::VerifyFile(const char16_t* path) {
  if (path == nullptr) return VN_E_INVALIDARG;
  if (!cachedVerifier_ || !verifier_) SetUpVerifier();
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return VN_E_FILE_NOT_FOUND;
  if (!verifier_) return VN_E_FILE_REJECTED;
  // Only the explicit "trusted" answer lets the file in; errors refuse it too.
  return verifier_->VerifyFileTrust(path, kVerifyModuleFile) == kFileTrusted ? VN_OK
                                                                             : VN_E_FILE_REJECTED;
}

void CTalInterfaceTrustedCacheLoader::SetUpVerifier() {
  if (!verifierLoader_.IsLoaded() && verifierLoader_.Load() < 0) return;
  if (verifierLoader_.CreateObject(cachedVerifier_.Receive()) < 0 || !cachedVerifier_) return;
  if (cachedVerifier_->QueryInterface(&IID_VerifyTrust, verifier_.ReceiveAny()) < 0 || !verifier_) {
    verifier_.Release();
    cachedVerifier_.Release();
    return;
  }
  // Both parts of the verifier must answer ready; a verifier that is not ready cannot
  // vouch for any file.
  if (verifier_->Initialize(kInitializeMode) != kVerifierReady ||
      cachedVerifier_->Initialize(kInitializeMode) != kVerifierReady) {
    verifier_.Release();
    cachedVerifier_.Release();
  }
}

}  // namespace vn

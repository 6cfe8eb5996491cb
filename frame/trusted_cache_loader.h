// vn::CTalInterfaceTrustedCacheLoader is the component loader that loads a sibling module
// only after the framework's cached trust verifier (vnVrTrst.dll of the framework folder)
// has answered that the file is trusted. The verifier is set up at the first check and
// again after a failed set-up. Used by one thread at a time, like every loader.
#pragma once

#include "frame/interface_helpers.h"
#include "frame/interface_loader.h"
#include "frame/ref_ptr.h"
#include "vnLib/Paths.h"
#include "vnVerifyTrust/IVerifyTrust.h"

namespace vn {

inline constexpr char16_t kVerifierDllName[] = u"vnVrTrst.dll";

class CTalInterfaceTrustedCacheLoader : public CTalInterfaceLoader {
 protected:
  // VN_OK only when the verifier answers that the file at `path` is trusted.
  // VN_E_INVALIDARG for a null path, VN_E_FILE_NOT_FOUND when the file does not exist,
  // VN_E_FILE_REJECTED when no ready verifier is available or it gives any other answer.
  VNRESULT VerifyFile(const char16_t* path) override;

 private:
  using VerifierLoader =
      CTalInterfaceDLLHelper<kVerifierDllName, vnTal::CVNPathProvider, CTalInterfaceLoader,
                             vnVerifyTrust::ICachedVerifyTrust,
                             vnVerifyTrust::CLSID_CachedVerifyTrust,
                             vnVerifyTrust::IID_CachedVerifyTrust>;

  // Loads vnVrTrst.dll when needed and makes a verifier that answers ready; on any
  // failure both verifier pointers stay empty.
  void SetUpVerifier();

  // Destroyed in reverse order: the verifier is released, then vnVrTrst.dll freed, then
  // (by the base) the sibling module.
  VerifierLoader verifierLoader_;
  CRefPtr<vnVerifyTrust::ICachedVerifyTrust> cachedVerifier_;
  CRefPtr<vnVerifyTrust::IVerifyTrust> verifier_;
};

}  // namespace vn

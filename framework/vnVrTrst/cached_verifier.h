// The stand-in cached trust verifier of vnVrTrst.dll: one object answering
// ICachedVerifyTrust (and IID_TalBase) and, through QueryInterface, IVerifyTrust. It
// trusts a module file when the file's SHA-256 is on the machine root's trust list
// (trust_list.h); its answers can be switched for tests (answer_switches.h). The object
// keeps no state, so any thread may call it.
#pragma once

#include "frame/object_base.h"
#include "vnVerifyTrust/IVerifyTrust.h"

namespace vnvrtrst {

class CCachedVerifier
    : public CTalObject<vnVerifyTrust::ICachedVerifyTrust, vnVerifyTrust::IID_CachedVerifyTrust>,
      public vnVerifyTrust::IVerifyTrust {
 public:
  // IVerifyTrust for IID_VerifyTrust; otherwise as CTalObject.
  VNRESULT QueryInterface(const _TALGUID* iid, void** out) override;
  int32_t AddRef() override { return AddRefObject(); }
  int32_t Release() override { return ReleaseObject(); }

  // Both interfaces: kVerifierReady, unless switched.
  uint32_t Initialize(uint32_t mode) override;
  // kFileTrusted for a listed file, kFileNotTrusted for another, kFileUnreadable when the
  // file cannot be read; unless switched.
  uint32_t VerifyFileTrust(const char16_t* path, uint32_t checks) override;
};

}  // namespace vnvrtrst

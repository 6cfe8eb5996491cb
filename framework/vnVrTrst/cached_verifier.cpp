#include "framework/vnVrTrst/cached_verifier.h"

#include <optional>

#include "framework/shared/no_throw.h"
#include "framework/vnVrTrst/answer_switches.h"
#include "framework/vnVrTrst/trust_list.h"
#include "winplat/paths.h"

namespace vnvrtrst {

using vnframework::NoThrow;
using namespace vnVerifyTrust;

VNRESULT CCachedVerifier::QueryInterface(const _TALGUID* iid, void** out) {
  if (out == nullptr || iid == nullptr || !IsEqualTALGUID(*iid, IID_VerifyTrust)) {
    return CTalObject::QueryInterface(iid, out);
  }
  IVerifyTrust* verifier = this;
  *out = verifier;
  AddRef();
  return VN_OK;
}

uint32_t CCachedVerifier::Initialize(uint32_t) {
  return NoThrow(kFileUnreadable,
                 [] { return SwitchedAnswer("Initialize").value_or(kVerifierReady); });
}

uint32_t CCachedVerifier::VerifyFileTrust(const char16_t* path, uint32_t) {
  if (path == nullptr) return kFileUnreadable;
  return NoThrow(kFileUnreadable, [&] {
    if (const std::optional<uint32_t> answer = SwitchedAnswer("VerifyFileTrust")) return *answer;
    switch (CheckFile(winplat::NativePath(path))) {
      case Verdict::kTrusted:
        return kFileTrusted;
      case Verdict::kNotTrusted:
        return kFileNotTrusted;
      case Verdict::kUnreadable:
        break;
    }
    return kFileUnreadable;
  });
}

}  // namespace vnvrtrst

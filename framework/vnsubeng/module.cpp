// vnsubeng.dll, the stand-in subscription engine: one object answering ISubscription with
// the subscription GUID of the machine root's switches (subscription_switches.h).
#include <new>
#include <string>

#include "frame/factory.h"
#include "frame/module_export.h"
#include "frame/object_count.h"
#include "framework/shared/no_throw.h"
#include "framework/vnsubeng/subscription_switches.h"
#include "vnSubEng/ISubscription.h"
#include "winplat/guid.h"
#include "winplat/text.h"

namespace {

class CSubscription : public CTalObject<vnSubEng::ISubscription, vnSubEng::IID_Subscription> {
 public:
  VNRESULT PostConstruct() override {
    return vnframework::NoThrow(VN_E_FAIL, [] {
      return vnsubeng::SwitchedResult("Create").value_or(VN_OK);
    });
  }

  HRESULT GetGuid(GUID* guid) override {
    if (guid == nullptr) return E_POINTER;
    return vnframework::NoThrow(E_FAIL, [guid] {
      if (const auto failed = vnsubeng::SwitchedResult("GetGuid")) return *failed;
      const std::u16string text =
          winplat::Utf8ToWide(vnsubeng::Switch("Guid").value_or(
              winplat::WideToUtf8(vnsubeng::kDefaultGuidText)));
      return winplat::ParseGuid(text, guid) ? S_OK : E_FAIL;
    });
  }
};

}  // namespace

// A new factory of the subscription object with one reference for the caller;
// VN_E_INVALIDARG for any other object ID.
VN_MODULE_EXPORT VNRESULT GetFactory(const _TALGUID* objectId, ITalFactory2** out) {
  if (out == nullptr || objectId == nullptr ||
      !IsEqualTALGUID(*objectId, vnSubEng::IID_Subscription)) {
    return VN_E_INVALIDARG;
  }
  ITalFactory2* factory = new (std::nothrow) CTalFactoryImpl<CSubscription>;
  if (factory == nullptr) return VN_E_OUTOFMEMORY;
  factory->AddRef();
  *out = factory;
  return VN_OK;
}

// The module's live-object count.
VN_MODULE_EXPORT int32_t GetObjectCount() { return vnTal::ObjectCount(); }

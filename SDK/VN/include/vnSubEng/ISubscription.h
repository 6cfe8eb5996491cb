// The subscription engine's object (vnsubeng.dll): the subscription GUID that ratings
// queries carry. Object ID and interface ID are the same GUID. Any thread may call.
#pragma once

#include "ITalBase.h"
#include "winplat/types.h"

namespace vnSubEng {

// {C2D5248D-AEE2-4893-A21C-E32C03BA2BFF}
inline constexpr _TALGUID IID_Subscription = {
    0xC2D5248D, 0xAEE2, 0x4893, {0xA2, 0x1C, 0xE3, 0x2C, 0x03, 0xBA, 0x2B, 0xFF}};

class ISubscription : public ITalBase {
 public:
  // Slot 3. The subscription GUID into *guid (all zero: no subscription).
  virtual HRESULT GetGuid(GUID* guid) = 0;

 protected:
  ~ISubscription() = default;
};

}  // namespace vnSubEng

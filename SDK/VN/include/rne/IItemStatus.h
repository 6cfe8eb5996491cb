// rne::IItemStatus is the update engine's record of the items of an update: a callback
// reports an item's outcome with a code (ReportItem) or flags an item as failed
// (FlagItem). The engine hands it out on its events; one call at a time.
#pragma once

#include <cstdint>

#include "ITalBase.h"
#include "winplat/types.h"

namespace rne {

// {A0FAE8B5-F69F-481D-908D-1B675EF69667}
inline constexpr _TALGUID IID_ItemStatus = {
    0xA0FAE8B5, 0xF69F, 0x481D, {0x90, 0x8D, 0x1B, 0x67, 0x5E, 0xF6, 0x96, 0x67}};

class IItemStatus : public ITalBase {
 public:
  // Slots 3 to 5: engine operations the module never calls.
  virtual HRESULT EngineSlot3() { return E_NOTIMPL; }
  virtual HRESULT EngineSlot4() { return E_NOTIMPL; }
  virtual HRESULT EngineSlot5() { return E_NOTIMPL; }
  // Slot 6. Reports item `text` of status `statusId` with `code`.
  virtual HRESULT ReportItem(uint32_t statusId, const char16_t* text, uint32_t code) = 0;
  // Slots 7 to 9: engine operations the module never calls.
  virtual HRESULT EngineSlot7() { return E_NOTIMPL; }
  virtual HRESULT EngineSlot8() { return E_NOTIMPL; }
  virtual HRESULT EngineSlot9() { return E_NOTIMPL; }
  // Slot 10. Flags item `text` of status `statusId` as failed.
  virtual HRESULT FlagItem(uint32_t statusId, const char16_t* text) = 0;

 protected:
  ~IItemStatus() = default;
};

}  // namespace rne

// rne::ICallback is the update engine's callback: the engine reports each event of an
// update (its type and the event object, an IValueArray of numbered properties) through
// OnEvent and asks the callback to give up through Cancel. The update engine's own
// callback object lives in DuRnCbk.dll (OID_DURenovaCallback). The engine makes one call
// at a time.
#pragma once

#include <cstdint>

#include "ITalBase.h"
#include "vnLib/Values.h"
#include "winplat/types.h"

namespace rne {

// {9838697D-8A7B-4AE0-841E-37BBAA932D0B}
inline constexpr _TALGUID IID_Callback = {
    0x9838697D, 0x8A7B, 0x4AE0, {0x84, 0x1E, 0x37, 0xBB, 0xAA, 0x93, 0x2D, 0x0B}};
// {73D8F7DB-5990-4EDF-945E-53047F1A8230}, the callback object of DuRnCbk.dll.
inline constexpr _TALGUID OID_DURenovaCallback = {
    0x73D8F7DB, 0x5990, 0x4EDF, {0x94, 0x5E, 0x53, 0x04, 0x7F, 0x1A, 0x82, 0x30}};

class ICallback : public ITalBase {
 public:
  // Slot 3. One event of the update: its type and the event object.
  virtual HRESULT OnEvent(uint32_t type, IValueArray* event) = 0;
  // Slot 4. The update is given up.
  virtual HRESULT Cancel() = 0;

 protected:
  ~ICallback() = default;
};

}  // namespace rne

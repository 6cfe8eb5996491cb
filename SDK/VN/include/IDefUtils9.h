// The framework's definitions utility (object IID_DefUtils9 in DefUtKRZ.dll): selects
// the definitions an application uses, authenticates them and reports their folder and
// date. An object is initialised for one application ID (InitBase, then InitWindowsApp)
// before its other calls answer. Every call records its result, which GetLastResult
// hands out. One object is used by one thread at a time. Slots the framework defines but
// nothing here uses keep their places and answer false.
#pragma once

#include <cstdint>

#include "ITalBase.h"

// {FD4AC4B2-9305-4A2A-A47B-2A7603083611}, object ID and interface ID alike.
inline constexpr _TALGUID IID_DefUtils9 = {
    0xFD4AC4B2, 0x9305, 0x4A2A, {0xA4, 0x7B, 0x2A, 0x76, 0x03, 0x08, 0x36, 0x11}};

class IDefUtils9 : public ITalBase {
 public:
  // Slot 3. Makes the object serve the Windows application `appId`.
  virtual bool InitWindowsApp(const char16_t* appId) = 0;
  virtual bool ReservedSlot4() { return false; }
  virtual bool ReservedSlot5() { return false; }
  virtual bool ReservedSlot6() { return false; }
  virtual bool ReservedSlot7() { return false; }
  virtual bool ReservedSlot8() { return false; }
  virtual bool ReservedSlot9() { return false; }
  virtual bool ReservedSlot10() { return false; }
  virtual bool ReservedSlot11() { return false; }
  virtual bool ReservedSlot12() { return false; }
  // Slot 13. The text of `result`, zero-terminated, in `buffer` of `chars` characters;
  // false for a result the utility has no text for, or when it does not fit.
  virtual bool ResultToString(uint32_t result, char16_t* buffer, uint32_t chars) = 0;
  virtual bool ReservedSlot14() { return false; }
  virtual bool ReservedSlot15() { return false; }
  virtual bool ReservedSlot16() { return false; }
  virtual bool ReservedSlot17() { return false; }
  virtual bool ReservedSlot18() { return false; }
  // Slot 19. Selects the newest installed definitions; *selected tells whether they
  // differ from those selected before.
  virtual bool UseNewestDefs(bool* selected) = 0;
  virtual bool ReservedSlot20() { return false; }
  // Slot 21. The date and revision of the selected definitions. Of year, month and day
  // only the low 16 bits count.
  virtual bool GetCurrentDefsDate(uint32_t* year, uint32_t* month, uint32_t* day,
                                  uint32_t* revision) = 0;
  // Slot 22. The folder of the selected definitions, zero-terminated, in `buffer` of
  // `chars` characters; false when it does not fit.
  virtual bool GetCurrentDefs(char16_t* buffer, uint32_t chars) = 0;
  virtual bool ReservedSlot23() { return false; }
  virtual bool ReservedSlot24() { return false; }
  virtual bool ReservedSlot25() { return false; }
  virtual bool ReservedSlot26() { return false; }
  virtual bool ReservedSlot27() { return false; }
  virtual bool ReservedSlot28() { return false; }
  // Slot 29. The result of the last call.
  virtual uint32_t GetLastResult() = 0;
  virtual bool ReservedSlot30() { return false; }
  virtual bool ReservedSlot31() { return false; }
  virtual bool ReservedSlot32() { return false; }
  virtual bool ReservedSlot33() { return false; }
  virtual bool ReservedSlot34() { return false; }
  virtual bool ReservedSlot35() { return false; }
  virtual bool ReservedSlot36() { return false; }
  virtual bool ReservedSlot37() { return false; }
  virtual bool ReservedSlot38() { return false; }
  virtual bool ReservedSlot39() { return false; }
  virtual bool ReservedSlot40() { return false; }
  virtual bool ReservedSlot41() { return false; }
  virtual bool ReservedSlot42() { return false; }
  virtual bool ReservedSlot43() { return false; }
  // Slot 44. Whether the definitions selected from now on must pass authentication.
  virtual bool SetDoAuthenticationCheck(bool check) = 0;
  virtual bool ReservedSlot45() { return false; }
  virtual bool ReservedSlot46() { return false; }
  virtual bool ReservedSlot47() { return false; }
  virtual bool ReservedSlot48() { return false; }
  virtual bool ReservedSlot49() { return false; }
  virtual bool ReservedSlot50() { return false; }
  virtual bool ReservedSlot51() { return false; }
  virtual bool ReservedSlot52() { return false; }
  // Slot 53. Prepares the object for the application `appId`.
  virtual bool InitBase(const char16_t* appId) = 0;

 protected:
  ~IDefUtils9() = default;
};

// The stand-in definitions utility of DefUtKRZ.dll (IDefUtils9). It reports the
// definitions that the machine root's "framework/DefUtKRZ.conf" describes, read at every
// call ("name = value" lines):
//   DefsFolder     the folder of the definitions; relative to the machine root; default
//                  "defs". It must exist for the definitions to count as installed.
//   DefsDate       "YEAR MONTH DAY REVISION", four numbers; without it the date is unknown
//   NewestDefs     UseNewestDefs's answer in its out value, 1 (default) or 0
//   Fail.<call>    makes that call (InitBase, InitWindowsApp, SetDoAuthenticationCheck,
//                  UseNewestDefs, GetCurrentDefsDate, GetCurrentDefs, ResultToString)
//                  answer false with the value as its result
// Calls other than InitBase answer kNotInitialised until InitBase and InitWindowsApp
// succeeded. The object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "IDefUtils9.h"
#include "frame/object_base.h"

namespace vndefutils {

// The stand-in's results; ResultToString knows a text for each of them.
inline constexpr uint32_t kSucceeded = 0;
inline constexpr uint32_t kNotInitialised = 0xA0040001;
inline constexpr uint32_t kNoDefinitions = 0xA0040002;
inline constexpr uint32_t kNoDate = 0xA0040003;
inline constexpr uint32_t kBufferTooSmall = 0xA0040004;
inline constexpr uint32_t kInvalidArgument = 0xA0040005;

class CDefUtils : public CTalObject<IDefUtils9, IID_DefUtils9> {
 public:
  bool InitWindowsApp(const char16_t* appId) override;
  bool ResultToString(uint32_t result, char16_t* buffer, uint32_t chars) override;
  bool UseNewestDefs(bool* selected) override;
  bool GetCurrentDefsDate(uint32_t* year, uint32_t* month, uint32_t* day,
                          uint32_t* revision) override;
  bool GetCurrentDefs(char16_t* buffer, uint32_t chars) override;
  uint32_t GetLastResult() override { return lastResult_; }
  bool SetDoAuthenticationCheck(bool check) override;
  bool InitBase(const char16_t* appId) override;

 private:
  // Records `result` as the last one; true for kSucceeded.
  bool Answer(uint32_t result);
  // The result `call` starts with: its failure switch, kNotInitialised when it needs an
  // initialised object and this one is not, else kSucceeded.
  uint32_t Precondition(const char16_t* call, bool needsInit) const;
  // Copies `text` with its terminator into `buffer` of `chars` characters.
  bool CopyOut(const std::u16string& text, char16_t* buffer, uint32_t chars);

  std::u16string appId_;
  bool baseReady_ = false;
  bool appReady_ = false;
  uint32_t lastResult_ = kSucceeded;
};

}  // namespace vndefutils

// The stand-in of the update engine's own callback (rne::ICallback of DuRnCbk.dll): it
// does no update work; it appends every call it receives to "<root>/framework/DuRnCbk.log"
// ("OnEvent <type>" or "Cancel", one a line) and answers S_OK, or what the line
// "Fail.OnEvent = <answer>" or "Fail.Cancel = <answer>" of "<root>/framework/DuRnCbk.conf"
// gives. Both files are read and written at every call, so tests and tools
// see and steer it from outside the module. Any thread may call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/object_base.h"
#include "rne/ICallback.h"

namespace durncbk {

class CRecordingCallback : public CTalObject<rne::ICallback, rne::IID_Callback> {
 public:
  HRESULT OnEvent(uint32_t type, IValueArray* event) override;
  HRESULT Cancel() override;
};

// The calls recorded so far in the current machine root, in order.
std::vector<std::string> RecordedCalls();
// Makes `operation` answer `answer` from now on.
void SwitchAnswer(std::string_view operation, HRESULT answer);

}  // namespace durncbk

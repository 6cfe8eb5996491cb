// Failure switches of the stand-in verifier for tests, read from
// "<root>/framework/vnVrTrst.faults" at every call: each line names an operation
// ("Initialize" or "VerifyFileTrust") and, after a tab, the answer it then gives instead
// of working ("0x" hexadecimal or decimal); '#' starts a comment. Any thread may call.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vnvrtrst {

// The answer switched on for `operation`, or nothing.
std::optional<uint32_t> SwitchedAnswer(std::string_view operation);

// Makes `operation` answer `answer` until ClearAnswerSwitches.
void SwitchAnswer(std::string_view operation, uint32_t answer);

// Turns every switch off.
void ClearAnswerSwitches();

}  // namespace vnvrtrst

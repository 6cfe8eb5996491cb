// Where the stand-in generic log keeps its records: one file per log, "logs/<LOG-ID>.log"
// under the machine root, one line per record. Shared by vnGLog.dll and vnhost's log
// command. Pure path functions; any thread may call.
#pragma once

#include <cstring>
#include <filesystem>

#include "TalGuid.h"
#include "winplat/guid.h"
#include "winplat/machine.h"
#include "winplat/text.h"

namespace vnglog {

// The folder of every log file under the current machine root.
inline std::filesystem::path LogFolder() { return winplat::MachinePath("logs"); }

// The file of the log `logId` under the current machine root.
inline std::filesystem::path LogFilePath(const _TALGUID& logId) {
  GUID guid;
  static_assert(sizeof(guid) == sizeof(logId), "GUID layouts differ");
  std::memcpy(&guid, &logId, sizeof(guid));
  return LogFolder() / (winplat::WideToUtf8(winplat::GuidToString(guid)) + ".log");
}

}  // namespace vnglog

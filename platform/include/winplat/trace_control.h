// The trace controller of a process and the format of its sink files. The controller
// enables and disables providers (winplat/trace.h) by control GUID, calling their control
// callbacks as event tracing does; an enable set before a provider registers applies at
// its registration. VN_TRACE="level:flags[:file]" enables every provider of the process at
// start. Enabled statements are appended to the sink file (created with mode 0600), or
// written to standard error, one text line each:
//
//   2025-01-31T12:00:00.123456Z pid=4242 tid=4243 provider={GUID} message={GUID} number=10 ARG...
//
// ARG is one token per argument: a 4-byte argument is an integer, decimal below
// 0x80000000 and "0x%08X" from there on (HRESULTs, negative values); an argument that is
// UTF-16 text ended by its only zero character is a string in double quotes (UTF-8, with
// \" \\ \n \r \t and \uXXXX for other control characters and unpaired surrogates); any
// other argument is "hex:" and its bytes. So a one-character string arrives as its
// character's code. Each token gives back the argument's exact bytes. Any thread may call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "winplat/api.h"
#include "winplat/trace.h"
#include "winplat/types.h"

namespace winplat {

// Enables the provider with this control GUID at level and flags, sending its statements
// to sinkFile (empty: standard error). Registered providers get WMI_ENABLE_EVENTS now,
// later ones at registration. A second enable replaces the first. 0, or the Win32 error
// of opening the sink (nothing changes then).
WINPLAT_API DWORD EnableTraceProvider(REFGUID controlGuid, uint8_t level, uint32_t flags,
                                      const std::filesystem::path& sinkFile = {});

// Ends the provider's enable; registered providers get WMI_DISABLE_EVENTS. 0 also when
// it was not enabled.
WINPLAT_API DWORD DisableTraceProvider(REFGUID controlGuid);

// Enables every provider of the process, registered now or later, as VN_TRACE does.
WINPLAT_API DWORD EnableAllTraceProviders(uint8_t level, uint32_t flags,
                                          const std::filesystem::path& sinkFile = {});

// Ends every enable, including the one for all providers.
WINPLAT_API void DisableAllTraceProviders();

// Sends requestCode to the first registered provider of controlGuid (with the enable's
// buffer) and returns its callback's answer; 1168 when none is registered.
WINPLAT_API ULONG SendTraceControl(REFGUID controlGuid, uint32_t requestCode);

// The value of VN_TRACE: "level:flags[:file]", level and flags decimal or "0x" hex.
struct TraceSetting {
  uint8_t level = 0;
  uint32_t flags = 0;
  std::filesystem::path sinkFile;  // empty: standard error
};

// Parses a VN_TRACE value; false for any other text.
WINPLAT_API bool ParseTraceSetting(std::string_view text, TraceSetting* setting);

// One statement as the sink holds it.
struct TraceRecord {
  std::string time;  // "YYYY-MM-DDTHH:MM:SS.uuuuuuZ", UTC
  uint32_t processId = 0;
  uint32_t threadId = 0;
  GUID provider{};
  GUID message{};
  uint16_t number = 0;
  std::vector<std::vector<uint8_t>> arguments;  // the bytes of each argument, in order
};

// The sink line of a record, without the line end.
WINPLAT_API std::string FormatTraceLine(const TraceRecord& record);

// Reads one sink line (without the line end) back; false when it is not one.
WINPLAT_API bool ParseTraceLine(std::string_view line, TraceRecord* record);

// The token of one argument, as the sink line writes it.
WINPLAT_API std::string FormatTraceArgument(const std::vector<uint8_t>& bytes);

// A record for a person to read: local fields aligned, strings shown as text.
WINPLAT_API std::string DescribeTraceRecord(const TraceRecord& record);

}  // namespace winplat

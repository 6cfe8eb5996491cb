// Event tracing, provider side: a module registers a trace provider (a control GUID, a
// control callback and its context); a trace controller (winplat/trace_control.h, or
// VN_TRACE at start) enables it with a level and flags by calling the callback, and the
// module then writes its statements with TraceMessage into the controller's sink. The
// callback runs on the controller's thread. Any thread may call these functions.
#pragma once

#include "winplat/api.h"
#include "winplat/types.h"

// Handles of provider registrations and of the logger sessions that enable them.
using TRACEHANDLE = uint64_t;

// Requests a controller sends to a provider's control callback. Other values may come
// and are the provider's to refuse.
enum WMIDPREQUESTCODE : uint32_t {
  WMI_ENABLE_EVENTS = 4,
  WMI_DISABLE_EVENTS = 5,
};

// A provider's control callback: request, the context given at registration, and the
// request's buffer (decode it with GetTraceLoggerHandle) with its size in bytes.
using WMIDPREQUEST = ULONG (*)(WMIDPREQUESTCODE requestCode, void* requestContext,
                               ULONG* bufferSize, void* buffer);

// One trace-GUID of a registration; RegHandle is filled in by RegisterTraceGuidsW.
struct TRACE_GUID_REGISTRATION {
  const GUID* Guid;
  HANDLE RegHandle;
};

// Message flags of TraceMessage (recorded statements always carry time, process,
// thread and message GUID).
constexpr ULONG TRACE_MESSAGE_SEQUENCE = 0x01;
constexpr ULONG TRACE_MESSAGE_GUID = 0x02;
constexpr ULONG TRACE_MESSAGE_COMPONENTID = 0x04;
constexpr ULONG TRACE_MESSAGE_TIMESTAMP = 0x08;
constexpr ULONG TRACE_MESSAGE_PERFORMANCE_TIMESTAMP = 0x10;
constexpr ULONG TRACE_MESSAGE_SYSTEMINFO = 0x20;

// Registers a provider. When the controller has already enabled controlGuid (or every
// provider), the callback receives WMI_ENABLE_EVENTS before this returns. The MOF
// arguments are accepted and ignored. 0, or 87 for a null callback, GUID or handle.
WINPLAT_API ULONG RegisterTraceGuidsW(WMIDPREQUEST requestAddress, void* requestContext,
                                      const GUID* controlGuid, ULONG guidCount,
                                      TRACE_GUID_REGISTRATION* traceGuidRegistrations,
                                      const WCHAR* mofImagePath,
                                      const WCHAR* mofResourceName,
                                      TRACEHANDLE* registrationHandle);

// Ends a registration; its callback is not called again. 0, or 6 for an unknown handle.
WINPLAT_API ULONG UnregisterTraceGuids(TRACEHANDLE registrationHandle);

// The logger handle carried in the buffer of an enable request; 0 (last error 87) for a
// null buffer.
WINPLAT_API TRACEHANDLE GetTraceLoggerHandle(void* buffer);

// The level the logger's session enables; 0 (last error 6) for an unknown logger.
WINPLAT_API uint8_t GetTraceEnableLevel(TRACEHANDLE loggerHandle);

// The flags the logger's session enables; 0 (last error 6) for an unknown logger.
WINPLAT_API ULONG GetTraceEnableFlags(TRACEHANDLE loggerHandle);

// Writes one statement to the logger's sink. After messageNumber come the arguments as
// (const void* address, size_t length) pairs, ended by a null address. 0, 6 for a
// logger that is not enabled (nothing written), or 87 for a null messageGuid. The number
// is 16 bits wide but passed at full width: va_start must not follow a promoted parameter.
WINPLAT_API ULONG TraceMessage(TRACEHANDLE loggerHandle, ULONG messageFlags,
                               const GUID* messageGuid, uint32_t messageNumber, ...);

// The provider calls of event tracing and the controller calls over the process's
// tracing state.
#include "winplat/trace.h"

#include <sys/time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "trace_sessions.h"
#include "winplat/lasterror.h"
#include "winplat/trace_control.h"

using winplat::trace::ControlBuffer;
using winplat::trace::Sessions;
using winplat::trace::SessionView;

namespace {

// "YYYY-MM-DDTHH:MM:SS.uuuuuuZ" of now.
std::string UtcNow() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm parts{};
  gmtime_r(&now.tv_sec, &parts);
  char text[96];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d.%06ldZ",
                parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                parts.tm_min, parts.tm_sec, static_cast<long>(now.tv_usec));
  return text;
}

bool FindSession(TRACEHANDLE logger, SessionView* view) {
  if (Sessions::Get().Find(logger, view)) return true;
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

}  // namespace

ULONG RegisterTraceGuidsW(WMIDPREQUEST requestAddress, void* requestContext,
                          const GUID* controlGuid, ULONG guidCount,
                          TRACE_GUID_REGISTRATION* traceGuidRegistrations,
                          const WCHAR* /*mofImagePath*/, const WCHAR* /*mofResourceName*/,
                          TRACEHANDLE* registrationHandle) {
  if (!requestAddress || !controlGuid || !registrationHandle ||
      (guidCount > 0 && !traceGuidRegistrations)) {
    return ERROR_INVALID_PARAMETER;
  }
  const ULONG result = Sessions::Get().Register(requestAddress, requestContext,
                                                *controlGuid, registrationHandle);
  for (ULONG i = 0; result == ERROR_SUCCESS && i < guidCount; ++i) {
    traceGuidRegistrations[i].RegHandle =
        reinterpret_cast<HANDLE>(static_cast<uintptr_t>(*registrationHandle));
  }
  return result;
}

ULONG UnregisterTraceGuids(TRACEHANDLE registrationHandle) {
  return Sessions::Get().Unregister(registrationHandle);
}

TRACEHANDLE GetTraceLoggerHandle(void* buffer) {
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return static_cast<const ControlBuffer*>(buffer)->logger;
}

uint8_t GetTraceEnableLevel(TRACEHANDLE loggerHandle) {
  SessionView view;
  return FindSession(loggerHandle, &view) ? view.level : 0;
}

ULONG GetTraceEnableFlags(TRACEHANDLE loggerHandle) {
  SessionView view;
  return FindSession(loggerHandle, &view) ? view.flags : 0;
}

ULONG TraceMessage(TRACEHANDLE loggerHandle, ULONG /*messageFlags*/, const GUID* messageGuid,
                   uint32_t messageNumber, ...) {
  if (!messageGuid) return ERROR_INVALID_PARAMETER;
  SessionView view;
  if (!Sessions::Get().Find(loggerHandle, &view)) return ERROR_INVALID_HANDLE;
  winplat::TraceRecord record;
  record.time = UtcNow();
  record.processId = static_cast<uint32_t>(getpid());
  record.threadId = static_cast<uint32_t>(gettid());
  record.provider = view.provider;
  record.message = *messageGuid;
  record.number = static_cast<uint16_t>(messageNumber);
  va_list arguments;
  va_start(arguments, messageNumber);
  while (const void* address = va_arg(arguments, const void*)) {
    const size_t length = va_arg(arguments, size_t);
    const auto* bytes = static_cast<const uint8_t*>(address);
    record.arguments.emplace_back(bytes, bytes + length);
  }
  va_end(arguments);
  view.sink->WriteLine(winplat::FormatTraceLine(record));
  return ERROR_SUCCESS;
}

namespace winplat {

DWORD EnableTraceProvider(REFGUID controlGuid, uint8_t level, uint32_t flags,
                          const std::filesystem::path& sinkFile) {
  return trace::Sessions::Get().Enable(controlGuid, level, flags, sinkFile);
}

DWORD DisableTraceProvider(REFGUID controlGuid) {
  return trace::Sessions::Get().Disable(controlGuid);
}

DWORD EnableAllTraceProviders(uint8_t level, uint32_t flags,
                              const std::filesystem::path& sinkFile) {
  return trace::Sessions::Get().EnableAll(level, flags, sinkFile);
}

void DisableAllTraceProviders() { trace::Sessions::Get().DisableAll(); }

ULONG SendTraceControl(REFGUID controlGuid, uint32_t requestCode) {
  return trace::Sessions::Get().Send(controlGuid, requestCode);
}

}  // namespace winplat

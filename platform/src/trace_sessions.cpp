#include "trace_sessions.h"

#include <algorithm>

#include "internal.h"

#include "winplat/guid.h"

namespace winplat::trace {

Sessions& Sessions::Get() {
  static internal::NoDestructor<Sessions> sessions;
  return sessions.get();
}

TRACEHANDLE Sessions::StartSession(REFGUID controlGuid, uint8_t level, uint32_t flags,
                                   std::shared_ptr<const Sink> sink) {
  std::lock_guard<std::mutex> lock(sessionsLock_);
  auto session = std::find_if(sessions_.begin(), sessions_.end(), [&](const Session& s) {
    return s.view.provider == controlGuid;
  });
  if (session == sessions_.end()) {
    sessions_.push_back({nextLogger_++, SessionView{controlGuid, 0, 0, nullptr}});
    session = sessions_.end() - 1;
  }
  session->view.level = level;
  session->view.flags = flags;
  session->view.sink = std::move(sink);
  return session->logger;
}

std::optional<TRACEHANDLE> Sessions::EndSession(REFGUID controlGuid) {
  std::lock_guard<std::mutex> lock(sessionsLock_);
  auto session = std::find_if(sessions_.begin(), sessions_.end(), [&](const Session& s) {
    return s.view.provider == controlGuid;
  });
  if (session == sessions_.end()) return std::nullopt;
  const TRACEHANDLE logger = session->logger;
  sessions_.erase(session);
  return logger;
}

std::optional<TRACEHANDLE> Sessions::LoggerOf(REFGUID controlGuid) const {
  std::lock_guard<std::mutex> lock(sessionsLock_);
  for (const auto& session : sessions_) {
    if (session.view.provider == controlGuid) return session.logger;
  }
  return std::nullopt;
}

bool Sessions::Find(TRACEHANDLE logger, SessionView* view) const {
  std::lock_guard<std::mutex> lock(sessionsLock_);
  for (const auto& session : sessions_) {
    if (session.logger == logger) {
      *view = session.view;
      return true;
    }
  }
  return false;
}

ULONG Sessions::Call(const Registration& registration, uint32_t requestCode,
                     TRACEHANDLE logger) {
  ControlBuffer buffer{logger};
  ULONG size = sizeof(buffer);
  return registration.callback(static_cast<WMIDPREQUESTCODE>(requestCode),
                               registration.context, &size, &buffer);
}

void Sessions::Notify(REFGUID controlGuid, uint32_t requestCode, TRACEHANDLE logger) {
  // A callback may unregister; walk a copy and skip what is gone meanwhile.
  const auto registrations = registrations_;
  for (const auto& registration : registrations) {
    if (registration.controlGuid != controlGuid) continue;
    const bool stillRegistered =
        std::any_of(registrations_.begin(), registrations_.end(),
                    [&](const Registration& r) { return r.handle == registration.handle; });
    if (stillRegistered) Call(registration, requestCode, logger);
  }
}

ULONG Sessions::Register(WMIDPREQUEST callback, void* context, REFGUID controlGuid,
                         TRACEHANDLE* handle) {
  std::lock_guard<std::recursive_mutex> lock(control_);
  const Registration registration{nextRegistration_++, controlGuid, callback, context};
  registrations_.push_back(registration);
  *handle = registration.handle;
  std::optional<TRACEHANDLE> logger = LoggerOf(controlGuid);
  if (!logger && all_) {
    logger = StartSession(controlGuid, all_->level, all_->flags, all_->sink);
  }
  if (logger) Call(registration, WMI_ENABLE_EVENTS, *logger);
  return ERROR_SUCCESS;
}

ULONG Sessions::Unregister(TRACEHANDLE handle) {
  std::lock_guard<std::recursive_mutex> lock(control_);
  auto found = std::find_if(registrations_.begin(), registrations_.end(),
                            [&](const Registration& r) { return r.handle == handle; });
  if (found == registrations_.end()) return ERROR_INVALID_HANDLE;
  registrations_.erase(found);
  return ERROR_SUCCESS;
}

DWORD Sessions::Enable(REFGUID controlGuid, uint8_t level, uint32_t flags,
                       const std::filesystem::path& sinkFile) {
  std::lock_guard<std::recursive_mutex> lock(control_);
  DWORD error = ERROR_SUCCESS;
  auto sink = Sink::Open(sinkFile, &error);
  if (!sink) return error;
  const TRACEHANDLE logger = StartSession(controlGuid, level, flags, std::move(sink));
  Notify(controlGuid, WMI_ENABLE_EVENTS, logger);
  return ERROR_SUCCESS;
}

DWORD Sessions::Disable(REFGUID controlGuid) {
  std::lock_guard<std::recursive_mutex> lock(control_);
  const auto logger = EndSession(controlGuid);
  if (logger) Notify(controlGuid, WMI_DISABLE_EVENTS, *logger);
  return ERROR_SUCCESS;
}

DWORD Sessions::EnableAll(uint8_t level, uint32_t flags,
                          const std::filesystem::path& sinkFile) {
  std::lock_guard<std::recursive_mutex> lock(control_);
  DWORD error = ERROR_SUCCESS;
  std::shared_ptr<const Sink> sink = Sink::Open(sinkFile, &error);
  if (!sink) return error;
  all_ = EnableForAll{level, flags, sink};
  std::vector<GUID> enabled;
  for (const auto& registration : registrations_) {
    const GUID& guid = registration.controlGuid;
    if (std::find(enabled.begin(), enabled.end(), guid) != enabled.end()) continue;
    enabled.push_back(guid);
    Notify(guid, WMI_ENABLE_EVENTS, StartSession(guid, level, flags, sink));
  }
  return ERROR_SUCCESS;
}

void Sessions::DisableAll() {
  std::lock_guard<std::recursive_mutex> lock(control_);
  all_.reset();
  std::vector<Session> ended;
  {
    std::lock_guard<std::mutex> sessionsLock(sessionsLock_);
    ended.swap(sessions_);
  }
  for (const auto& session : ended) {
    Notify(session.view.provider, WMI_DISABLE_EVENTS, session.logger);
  }
}

ULONG Sessions::Send(REFGUID controlGuid, uint32_t requestCode) {
  std::lock_guard<std::recursive_mutex> lock(control_);
  auto found = std::find_if(registrations_.begin(), registrations_.end(),
                            [&](const Registration& r) { return r.controlGuid == controlGuid; });
  if (found == registrations_.end()) return ERROR_NOT_FOUND;
  const Registration registration = *found;
  return Call(registration, requestCode, LoggerOf(controlGuid).value_or(0));
}

}  // namespace winplat::trace

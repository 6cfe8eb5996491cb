// The tracing state of the process: registered providers, the sessions that enable them
// (one per control GUID, each with its logger handle, level, flags and sink) and the
// enable for every provider that VN_TRACE sets. Control operations and the callbacks they
// make are serialised by one re-entrant lock; statements only look their session up.
// Any thread may call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "trace_sink.h"
#include "winplat/trace.h"
#include "winplat/types.h"

namespace winplat::internal {
template <typename T>
class NoDestructor;
}  // namespace winplat::internal

namespace winplat::trace {

// What a statement needs of its session.
struct SessionView {
  GUID provider{};
  uint8_t level = 0;
  uint32_t flags = 0;
  std::shared_ptr<const Sink> sink;
};

// The buffer of an enable or disable request: the session's logger handle.
struct ControlBuffer {
  TRACEHANDLE logger;
};

class Sessions {
 public:
  // The state of the process (never destroyed, so late calls at exit still find it).
  static Sessions& Get();

  ULONG Register(WMIDPREQUEST callback, void* context, REFGUID controlGuid,
                 TRACEHANDLE* handle);
  ULONG Unregister(TRACEHANDLE handle);
  DWORD Enable(REFGUID controlGuid, uint8_t level, uint32_t flags,
               const std::filesystem::path& sinkFile);
  DWORD Disable(REFGUID controlGuid);
  DWORD EnableAll(uint8_t level, uint32_t flags, const std::filesystem::path& sinkFile);
  void DisableAll();
  ULONG Send(REFGUID controlGuid, uint32_t requestCode);

  // The session of a logger handle; false when it is not enabled.
  bool Find(TRACEHANDLE logger, SessionView* view) const;

 private:
  struct Registration {
    TRACEHANDLE handle;
    GUID controlGuid;
    WMIDPREQUEST callback;
    void* context;
  };
  struct Session {
    TRACEHANDLE logger;
    SessionView view;
  };
  struct EnableForAll {
    uint8_t level;
    uint32_t flags;
    std::shared_ptr<const Sink> sink;
  };

  friend class internal::NoDestructor<Sessions>;
  Sessions() = default;
  TRACEHANDLE StartSession(REFGUID controlGuid, uint8_t level, uint32_t flags,
                           std::shared_ptr<const Sink> sink);
  std::optional<TRACEHANDLE> EndSession(REFGUID controlGuid);
  std::optional<TRACEHANDLE> LoggerOf(REFGUID controlGuid) const;
  ULONG Call(const Registration& registration, uint32_t requestCode, TRACEHANDLE logger);
  void Notify(REFGUID controlGuid, uint32_t requestCode, TRACEHANDLE logger);

  std::recursive_mutex control_;  // registrations_, all_ and every callback
  std::vector<Registration> registrations_;
  std::optional<EnableForAll> all_;
  TRACEHANDLE nextRegistration_ = 1;

  mutable std::mutex sessionsLock_;  // sessions_ and nextLogger_
  std::vector<Session> sessions_;
  TRACEHANDLE nextLogger_ = 1;
};

}  // namespace winplat::trace

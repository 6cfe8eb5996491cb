#include "frame/trace_provider.h"

#include <atomic>

#include "frame/trace.h"

namespace vnTrace {
namespace {

// {4FE3F2A4-9FC2-46FF-819D-A5EE7755247A}
constexpr GUID kControlGuid = {
    0x4FE3F2A4, 0x9FC2, 0x46FF, {0x81, 0x9D, 0xA5, 0xEE, 0x77, 0x55, 0x24, 0x7A}};

// The fields change on the controller's thread while statements read them, so each is
// atomic; a statement racing with a disable may be written or skipped.
struct TraceControlBlock {
  std::atomic<TRACEHANDLE> registrationHandle{0};
  std::atomic<TRACEHANDLE> loggerHandle{0};
  std::atomic<uint8_t> enableLevel{0};
  std::atomic<uint32_t> enableFlags{0};
  const GUID* controlGuid = &kControlGuid;

  void Store(TRACEHANDLE logger, uint8_t level, uint32_t flags) {
    loggerHandle.store(logger, std::memory_order_relaxed);
    enableLevel.store(level, std::memory_order_relaxed);
    enableFlags.store(flags, std::memory_order_relaxed);
  }
};

TraceControlBlock controlBlock;
// Names the registered control block; null before registration and after it ends.
std::atomic<TraceControlBlock*> registeredBlock{nullptr};

ULONG ControlCallback(WMIDPREQUESTCODE request, void* context, ULONG*, void* buffer) {
  auto* block = static_cast<TraceControlBlock*>(context);
  switch (request) {
    case WMI_ENABLE_EVENTS: {
      const TRACEHANDLE logger = GetTraceLoggerHandle(buffer);
      block->Store(logger, GetTraceEnableLevel(logger), GetTraceEnableFlags(logger));
      return ERROR_SUCCESS;
    }
    case WMI_DISABLE_EVENTS:
      block->Store(0, 0, 0);
      return ERROR_SUCCESS;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

}  // namespace

void RegisterProvider() {
  controlBlock.Store(0, 0, 0);
  TRACE_GUID_REGISTRATION traceGuid = {controlBlock.controlGuid, nullptr};
  TRACEHANDLE handle = 0;
  // An enable set before registration reaches the callback before this returns.
  const ULONG status = RegisterTraceGuidsW(&ControlCallback, &controlBlock,
                                           controlBlock.controlGuid, 1, &traceGuid, nullptr,
                                           nullptr, &handle);
  if (status != ERROR_SUCCESS) return;
  controlBlock.registrationHandle.store(handle, std::memory_order_relaxed);
  registeredBlock.store(&controlBlock, std::memory_order_release);
}

void UnregisterProvider() {
  registeredBlock.store(nullptr, std::memory_order_release);
  const TRACEHANDLE handle = controlBlock.registrationHandle.exchange(0);
  if (handle != 0) UnregisterTraceGuids(handle);
}

TRACEHANDLE EnabledLogger() {
  const TraceControlBlock* block = registeredBlock.load(std::memory_order_acquire);
  return block == nullptr ? 0 : block->loggerHandle.load(std::memory_order_relaxed);
}

bool IsEnabled(uint8_t level) {
  const TraceControlBlock* block = registeredBlock.load(std::memory_order_acquire);
  return block != nullptr && (block->enableFlags.load(std::memory_order_relaxed) & 1) != 0 &&
         block->enableLevel.load(std::memory_order_relaxed) >= level;
}

}  // namespace vnTrace

// The module's one trace provider, control GUID {4FE3F2A4-9FC2-46FF-819D-A5EE7755247A}:
// registered while the module is loaded, enabled and disabled by a trace logger through
// its control callback, which keeps the logger, level and flags in the module's control
// block. Registration and unregistration run in the module entry; the callback may run on
// any thread at any time, and statements read the block without a lock.
#pragma once

#include <cstdint>

#include "winplat/trace.h"

namespace vnTrace {

// Registers the provider with a fresh control block; a failure leaves it unregistered,
// and the module goes on without tracing.
void RegisterProvider();

// Unregisters the provider; statements are skipped from now on.
void UnregisterProvider();

// The logger that enabled the provider, 0 when it is not registered or not enabled.
TRACEHANDLE EnabledLogger();

}  // namespace vnTrace

// Test support for the waits of winplat/sync.h: how many threads are waiting on an
// object right now. Tests use it to signal only once a wait has begun (PulseEvent reaches
// only the threads waiting at that moment) instead of sleeping; the product never calls
// it. Any thread may call.
#pragma once

#include "winplat/api.h"
#include "winplat/types.h"

namespace winplat {

// The number of threads, of any process, whose wait on the event, mutex or thread
// object is under way at this moment (neither satisfied nor given up yet); -1 with last
// error 6 for a handle that names none of them.
WINPLAT_API int WaitersOn(HANDLE object);

}  // namespace winplat

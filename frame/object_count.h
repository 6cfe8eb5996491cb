// The module's live-object count: every framework object of the module counts itself
// from its object-base constructor to its object-base destructor, and GetObjectCount
// reports the sum. Interlocked, so any thread may change or read it.
#pragma once

#include <cstdint>

namespace vnTal {

// One more live object.
void IncrementObjectCount();
// One live object fewer.
void DecrementObjectCount();
// The number of live objects now.
int32_t ObjectCount();

}  // namespace vnTal

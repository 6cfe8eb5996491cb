#include "frame/object_count.h"

#include <atomic>

namespace vnTal {
namespace {

std::atomic<int32_t> liveObjects{0};

}  // namespace

void IncrementObjectCount() { liveObjects.fetch_add(1, std::memory_order_relaxed); }

void DecrementObjectCount() { liveObjects.fetch_sub(1, std::memory_order_acq_rel); }

int32_t ObjectCount() { return liveObjects.load(std::memory_order_acquire); }

}  // namespace vnTal

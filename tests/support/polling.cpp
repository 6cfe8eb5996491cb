/*
 * WaitForWaiters hands WaitUntil a count comparison as its condition, and the polling runs on the
 * calling thread.
 */
#include "polling.h"

#include <thread>

#include "winplat/wait_diagnostics.h"

namespace vntest {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested before the clock is checked, so even a zero timeout gets one test.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool WaitForWaiters(HANDLE object, int count, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return winplat::WaitersOn(object) == count; }, timeout);
}

}  // namespace vntest

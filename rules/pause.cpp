#include "rules/pause.h"

#include <chrono>
#include <thread>

namespace rules {

void Pause(int32_t milliseconds) {
  if (milliseconds < 0) return;
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace rules

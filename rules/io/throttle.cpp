#include "rules/io/throttle.h"

#include "rules/pause.h"

namespace rules {

void Throttle::BeforeLine() {
  if (++lines_ > pacing_.linesPerSleep) {
    Pause(pacing_.sleepMs);
    lines_ = 0;
  }
}

}  // namespace rules

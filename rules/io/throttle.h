// The reading throttle that lets a long compile run at low impact: before every
// (linesPerSleep + 1)-th line the reader pauses for the given milliseconds (none when
// negative). One throttle belongs to one reader call.

#ifndef RULES_IO_THROTTLE_H_
#define RULES_IO_THROTTLE_H_

#include <cstdint>

namespace rules {

// The pause and its spacing that the compile's caller chooses.
struct ReadPacing {
  int32_t sleepMs = -1;
  int32_t linesPerSleep = 0;
};

class Throttle {
 public:
  explicit Throttle(ReadPacing pacing) : pacing_(pacing) {}

  // Counts the line about to be read, pausing when the count exceeds linesPerSleep.
  void BeforeLine();

 private:
  ReadPacing pacing_;
  int64_t lines_ = 0;
};

}  // namespace rules

#endif  // RULES_IO_THROTTLE_H_

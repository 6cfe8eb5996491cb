// The pause that lets a long compile run at low impact. Any thread may call it.

#ifndef RULES_PAUSE_H_
#define RULES_PAUSE_H_

#include <cstdint>

namespace rules {

// Sleeps `milliseconds`; 0 yields the processor and a negative value does nothing.
void Pause(int32_t milliseconds);

}  // namespace rules

#endif  // RULES_PAUSE_H_

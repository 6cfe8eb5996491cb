// Counts the bytes the program holds through operator new, with the peak since the last
// reset, so a benchmark can report the memory one job needed. The program's operator new
// and delete feed it; any thread may allocate, one thread reads and resets.
#pragma once

#include <cstddef>

namespace bench {

// Makes the current holding the new peak.
void ResetHeapPeak();

// The most bytes held at once since the last reset.
size_t HeapPeak();

// The bytes held now.
size_t HeapInUse();

}  // namespace bench

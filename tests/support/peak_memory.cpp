#include "peak_memory.h"

#include <fstream>
#include <string>

namespace vntest {

bool ResetPeakMemory() {
  // Writing 5 resets the peak resident set size.
  std::ofstream control("/proc/self/clear_refs");
  control << "5";
  control.flush();
  return static_cast<bool>(control);
}

uint64_t PeakMemoryBytes() {
  std::ifstream status("/proc/self/status");
  std::string field;
  while (status >> field) {
    if (field == "VmHWM:") {
      uint64_t kibibytes = 0;
      status >> kibibytes;
      return kibibytes * 1024;
    }
  }
  return 0;
}

}  // namespace vntest

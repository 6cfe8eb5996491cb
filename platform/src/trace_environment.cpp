// VN_TRACE="level:flags[:file]" enables every trace provider of the process from its
// start, so a person can trace any program of the system without a controller.
#include <cstdio>
#include <cstdlib>

#include "winplat/trace_control.h"

namespace winplat {
namespace {

struct EnableFromEnvironment {
  EnableFromEnvironment() {
    const char* value = std::getenv("VN_TRACE");
    if (!value || !*value) return;
    TraceSetting setting;
    if (!ParseTraceSetting(value, &setting)) {
      std::fprintf(stderr, "VN_TRACE ignored: \"%s\" is not level:flags[:file]\n", value);
      return;
    }
    const DWORD error =
        EnableAllTraceProviders(setting.level, setting.flags, setting.sinkFile);
    if (error != ERROR_SUCCESS) {
      std::fprintf(stderr, "VN_TRACE ignored: cannot open \"%s\" (error %u)\n",
                   setting.sinkFile.c_str(), error);
    }
  }
} enableFromEnvironment;

}  // namespace
}  // namespace winplat

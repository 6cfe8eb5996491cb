// The certificate toolkit's failure status as the component's messages report it: the
// code of the last error OpenSSL queued on this thread. Taking it empties the queue, so a
// later failure never reports an earlier one. Per-thread, like OpenSSL's error queue.
#pragma once

#include <cstdint>
#include <string>

namespace gfs {

// The last queued error code (0 when none), then an empty queue.
uint32_t takeToolkitStatus();
// Empties the queue after a failure the component reports in its own words.
void discardToolkitErrors();
// Throws securitylib_error(label, call, takeToolkitStatus()).
[[noreturn]] void throwToolkitFailure(const std::u16string& label, const std::u16string& call);

}  // namespace gfs

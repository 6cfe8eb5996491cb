/*
 * Turns OpenSSL's per-thread error queue into a status code or an exception.
 */
#include "filetrust/toolkit_status.h"

#include <openssl/err.h>

#include "filetrust/errors.h"

namespace gfs {

uint32_t takeToolkitStatus() {
  // The newest error is read before the whole queue is cleared.
  const unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  return static_cast<uint32_t>(code);
}

void discardToolkitErrors() { ERR_clear_error(); }

void throwToolkitFailure(const std::u16string& label, const std::u16string& call) {
  throw securitylib_error(label, call, takeToolkitStatus());
}

}  // namespace gfs

// Shared helpers of the test signing kit's sources: OpenSSL failures become
// std::runtime_error, and owned OpenSSL objects are held in unique_ptrs.
#pragma once

#include <openssl/err.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace testpki::internal {

// Throws std::runtime_error naming what failed and OpenSSL's last error.
[[noreturn]] inline void fail(const std::string& what) {
  char reason[256] = "no OpenSSL error";
  const unsigned long code = ERR_get_error();
  if (code != 0) ERR_error_string_n(code, reason, sizeof reason);
  ERR_clear_error();
  throw std::runtime_error("test PKI: " + what + ": " + reason);
}

// Fails with what unless ok.
inline void check(bool ok, const std::string& what) {
  if (!ok) fail(what);
}

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* object) const { Free(object); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

}  // namespace testpki::internal

// The guard at every entry of the framework stand-ins: no exception may leave a module,
// so an operation runs its body through NoThrow, which turns any exception (memory ran
// out, a file system failure) into the operation's failure result. Any thread may call.
#pragma once

namespace vnframework {

// Returns what `body` returns, or `failure` when it throws.
template <class Result, class Body>
Result NoThrow(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

}  // namespace vnframework

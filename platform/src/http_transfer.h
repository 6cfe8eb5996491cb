// HttpTransfer runs one HTTP exchange over libcurl for a WinHTTP request handle: driven
// from the calling thread (curl's multi interface), it sends the request once its body is
// whole, waits for the answer's headers and then hands out the body as it arrives,
// pausing the transfer while a bounded amount is waiting to be read. Failures are Win32
// error codes of WinHTTP. Used by one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "winplat/types.h"

namespace winplat::internal {

// Time-outs in milliseconds; 0 and INFINITE mean none.
struct HttpTimeouts {
  DWORD resolve = 0;
  DWORD connect = 60000;
  DWORD send = 30000;
  DWORD receive = 30000;
};

// Everything one exchange sends.
struct HttpExchange {
  std::string agent;
  std::string verb;
  std::string url;    // scheme://host:port/target
  std::string proxy;  // empty: direct
  std::string proxyUser;
  std::string proxyPassword;  // sent only when proxyUser is set
  bool refresh = false;
  std::vector<uint8_t> body;
  HttpTimeouts timeouts;
};

class HttpTransfer {
 public:
  HttpTransfer();
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Sends the exchange and waits for the answer's headers. 0 once the server was
  // reached (a later failure is kept for ReceiveResponse), else the error that kept it
  // from being reached.
  DWORD Start(HttpExchange exchange);
  // 0 when the answer's headers arrived, else the failure that stopped them.
  DWORD HeadersResult() const;
  // The answer's status code (0 before the headers).
  DWORD Status() const { return status_; }
  // The body bytes ready to read into *count, waiting for more while none are; 0 at the
  // end. The error when the body broke off or timed out.
  DWORD Available(DWORD* count);
  // Copies up to `count` ready bytes into `buffer`.
  DWORD Read(void* buffer, DWORD count, DWORD* read);

 private:
  struct Curl;
  using Clock = std::chrono::steady_clock;

  // libcurl's callbacks into the transfer.
  struct Callbacks;
  friend struct Callbacks;

  DWORD Configure();
  // Runs the transfer until `ready()` holds or it ends; a stall past the phase's time-out
  // ends it with ERROR_WINHTTP_TIMEOUT.
  template <class Ready>
  void Drive(Ready ready);
  void Finish(DWORD error);
  size_t Buffered() const { return body_.size() - readOffset_; }
  DWORD StallLimit() const;

  std::unique_ptr<Curl> curl_;
  HttpExchange exchange_;
  bool connected_ = false;
  bool uploaded_ = false;
  bool headersDone_ = false;
  bool finished_ = false;
  bool paused_ = false;
  DWORD error_ = 0;
  DWORD status_ = 0;
  DWORD lineStatus_ = 0;
  int64_t lastUp_ = 0;
  int64_t lastDown_ = 0;
  Clock::time_point lastProgress_;
  std::vector<uint8_t> body_;
  size_t readOffset_ = 0;
};

}  // namespace winplat::internal

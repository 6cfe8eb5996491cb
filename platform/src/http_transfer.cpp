// One HTTP exchange over libcurl's multi interface, driven from the caller's thread.
#include "http_transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "winplat/winhttp.h"

namespace winplat::internal {
namespace {

// Body bytes held for the reader before the transfer pauses.
constexpr size_t kMaxBufferedBody = 256 * 1024;
// The longest single wait for the socket, so that stalls are noticed in time.
constexpr int kPollSliceMs = 50;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// INFINITE is the largest DWORD, so without this test it would count as a real limit of some 49
// days.
bool Limited(DWORD timeout) { return timeout != 0 && timeout != INFINITE; }

// WinHTTP's error for a failed transfer.
DWORD ErrorOf(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return 0;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ERROR_WINHTTP_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return ERROR_WINHTTP_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_WINHTTP_TIMEOUT;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
      return ERROR_WINHTTP_SECURE_FAILURE;
    case CURLE_URL_MALFORMAT:
      return ERROR_WINHTTP_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return ERROR_WINHTTP_UNRECOGNIZED_SCHEME;
    case CURLE_OUT_OF_MEMORY:
      return ERROR_NOT_ENOUGH_MEMORY;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
      return ERROR_WINHTTP_CONNECTION_ERROR;
    default:
      return ERROR_WINHTTP_INTERNAL_ERROR;
  }
}

}  // namespace

// Owns the libcurl objects of one transfer. Start fills the members one by one, so the destructor
// copes with any of them still unset.
struct HttpTransfer::Curl {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  bool added = false;

  ~Curl() {
    // The easy handle has to leave the multi handle before either is cleaned up. The header list
    // goes last, because the easy handle only points to it.
    if (added) curl_multi_remove_handle(multi, easy);
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
  }
};

// Each callback gets the transfer as self, set in Configure. They run inside curl calls made by
// the thread that drives the transfer, so they change its fields without a lock.
struct HttpTransfer::Callbacks {
  // Gets one header line per call, including those of interim answers. "HTTP/1.1 100 Continue"
  // sets lineStatus_ to 100, so the blank line after it is passed over; a following "HTTP/1.1 200
  // OK" sets 200, and its blank line publishes the status and completes the headers.
  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<HttpTransfer*>(self);
    const size_t bytes = size * count;
    transfer->lastProgress_ = Clock::now();
    const std::string_view line(data, bytes);
    if (line.substr(0, 5) == "HTTP/") {
      const size_t space = line.find(' ');
      transfer->lineStatus_ = 0;
      // Reads digits up to the first other character. A status line without a space leaves 0,
      // which can't complete the headers.
      for (size_t i = space + 1; space != std::string_view::npos && i < line.size() &&
                                 line[i] >= '0' && line[i] <= '9';
           ++i) {
        transfer->lineStatus_ = transfer->lineStatus_ * 10 + (line[i] - '0');
      }
    } else if ((line == "\r\n" || line == "\n") && transfer->lineStatus_ >= 200) {
      transfer->status_ = transfer->lineStatus_;
      transfer->headersDone_ = true;
    }
    // Any other count than the one handed in makes curl abort the transfer.
    return bytes;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<HttpTransfer*>(self);
    const size_t bytes = size * count;
    // The limit is checked before appending, so the buffer may pass it by one delivery: with
    // 262143 bytes held, another 16384 are still taken, giving 278527.
    if (transfer->Buffered() >= kMaxBufferedBody) {
      transfer->paused_ = true;
      return CURL_WRITEFUNC_PAUSE;  // curl hands the same bytes again once resumed
    }
    // Read bytes are dropped only once all are read, which saves moving the rest. The offset must
    // return to 0 together with the clearing, or Buffered() would underflow.
    if (transfer->readOffset_ == transfer->body_.size()) {
      transfer->body_.clear();
      transfer->readOffset_ = 0;
    }
    transfer->body_.insert(transfer->body_.end(), data, data + bytes);
    transfer->lastProgress_ = Clock::now();
    return bytes;
  }

  // curl calls this also while nothing moves, so the stall clock restarts only when a byte count
  // has changed.
  static int OnProgress(void* self, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t upNow) {
    auto* transfer = static_cast<HttpTransfer*>(self);
    if (downNow != transfer->lastDown_ || upNow != transfer->lastUp_) {
      transfer->lastDown_ = downNow;
      transfer->lastUp_ = upNow;
      transfer->lastProgress_ = Clock::now();
    }
    // Without the test of connected_, an empty body would count as uploaded before there is a
    // connection.
    if (transfer->connected_ && static_cast<size_t>(upNow) >= transfer->exchange_.body.size()) {
      transfer->uploaded_ = true;
    }
    return 0;
  }

  // Runs once the connection is ready and before the request goes out. From here StallLimit
  // applies, and an error no longer counts as a failure of Start. An empty body is uploaded at
  // once, so the receive time-out holds from the beginning.
  static int OnConnected(void* self, char*, char*, int, int) {
    auto* transfer = static_cast<HttpTransfer*>(self);
    transfer->connected_ = true;
    transfer->uploaded_ = transfer->exchange_.body.empty();
    transfer->lastProgress_ = Clock::now();
    return CURL_PREREQFUNC_OK;
  }
};

HttpTransfer::HttpTransfer() : curl_(std::make_unique<Curl>()) {}

// Defaulted here, where Curl is a complete type, as unique_ptr needs to delete it.
HttpTransfer::~HttpTransfer() = default;

DWORD HttpTransfer::Configure() {
  CURL* easy = curl_->easy;
  const HttpExchange& x = exchange_;
  const HttpTimeouts& t = x.timeouts;
  // Resolving and connecting share curl's one connect time-out.
  const long connectMs =
      Limited(t.resolve) && Limited(t.connect) ? static_cast<long>(t.resolve) + t.connect
      : Limited(t.connect)                     ? static_cast<long>(t.connect)
                                               : 0;
  curl_slist* headers = nullptr;
  // A name with nothing after the colon stops curl from sending that header of its own accord.
  for (const char* header : {"Accept:", "Expect:", "Content-Type:"}) {
    headers = curl_slist_append(headers, header);
  }
  if (x.refresh) {
    headers = curl_slist_append(headers, "Pragma: no-cache");
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
  }
  // Handed to curl_ before any return, so that the destructor frees the list on failure too.
  curl_->headers = headers;
  if (headers == nullptr) return ERROR_NOT_ENOUGH_MEMORY;

  // The first option that fails makes ok false and skips the rest; the one check at the end
  // reports it.
  bool ok = curl_easy_setopt(easy, CURLOPT_URL, x.url.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  // Keeps "/./" and "/../" in the path as given, where curl would otherwise resolve them.
  ok = ok && curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK;
  // Keeps curl from using signals for its time-outs, which would affect the whole process.
  ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_USERAGENT, x.agent.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers) == CURLE_OK;
  // An empty proxy turns the environment's proxy variables off as well.
  ok = ok && curl_easy_setopt(easy, CURLOPT_PROXY, x.proxy.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_NOPROXY, "") == CURLE_OK;
  // Otherwise a proxy's "200" answer to CONNECT would reach OnHeader and complete the headers
  // before the server has answered.
  ok = ok && curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK;
  if (!x.proxy.empty() && !x.proxyUser.empty()) {
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROXYAUTH, CURLAUTH_BASIC) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, x.proxyUser.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, x.proxyPassword.c_str()) == CURLE_OK;
  }
  // A resolve limit of 5000 and a connect limit of 60000 give 65000 here; without a resolve limit
  // it is 60000.
  ok = ok && curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs) == CURLE_OK;
  if (x.verb == "GET") {
    ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  } else {
    // The size is given explicitly because the body may contain zero bytes, at which curl would
    // otherwise end it.
    ok = ok && curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                static_cast<curl_off_t>(x.body.size())) == CURLE_OK;
    // curl keeps this pointer and doesn't copy the bytes, so exchange_.body must stay unchanged
    // while the transfer runs.
    ok = ok && curl_easy_setopt(easy, CURLOPT_POSTFIELDS, x.body.data()) == CURLE_OK;
    // This replaces only the method word; the request is still sent in the manner of a POST, with
    // its body.
    if (x.verb != "POST") {
      ok = ok && curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, x.verb.c_str()) == CURLE_OK;
    }
  }
  ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Callbacks::OnHeader) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERDATA, this) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Callbacks::OnBody) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEDATA, this) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Callbacks::OnProgress) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Callbacks::OnConnected) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_PREREQDATA, this) == CURLE_OK;
  return ok ? 0 : ERROR_WINHTTP_INTERNAL_ERROR;
}

// Meant for one call per object, since it sets up new handles. The exchange is stored before
// Configure runs, because curl is given a pointer into it.
DWORD HttpTransfer::Start(HttpExchange exchange) {
  GlobalInit();
  exchange_ = std::move(exchange);
  curl_->multi = curl_multi_init();
  curl_->easy = curl_easy_init();
  if (curl_->multi == nullptr || curl_->easy == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  const DWORD configured = Configure();
  if (configured != 0) return configured;
  if (curl_multi_add_handle(curl_->multi, curl_->easy) != CURLM_OK) {
    return ERROR_WINHTTP_INTERNAL_ERROR;
  }
  curl_->added = true;
  lastProgress_ = Clock::now();
  Drive([this] { return headersDone_; });
  // Failures before the server was reached belong to the send; later ones to the answer.
  return !connected_ && error_ != 0 ? error_ : 0;
}

// Arrived headers win over a later error, which Available reports after the body. A transfer that
// ended without error but also without headers counts as a broken connection.
DWORD HttpTransfer::HeadersResult() const {
  if (headersDone_) return 0;
  return error_ != 0 ? error_ : ERROR_WINHTTP_CONNECTION_ERROR;
}

// The limit on time without progress in the current phase, or 0 for none: send while the body goes
// out, receive afterwards.
DWORD HttpTransfer::StallLimit() const {
  if (!connected_) return 0;  // curl's connect time-out covers this phase
  const DWORD limit = uploaded_ ? exchange_.timeouts.receive : exchange_.timeouts.send;
  return Limited(limit) ? limit : 0;
}

// The first error is kept; a later one, or a later success, doesn't replace it.
void HttpTransfer::Finish(DWORD error) {
  finished_ = true;
  if (error_ == 0) error_ = error;
}

// Each round lets curl work, collects its result, then waits for the socket. The callbacks run
// within the round and are what makes ready() true.
template <class Ready>
void HttpTransfer::Drive(Ready ready) {
  while (!ready() && !finished_) {
    int running = 0;
    if (curl_multi_perform(curl_->multi, &running) != CURLM_OK) {
      Finish(ERROR_WINHTTP_INTERNAL_ERROR);
      return;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(curl_->multi, &queued)) {
      if (message->msg == CURLMSG_DONE) Finish(ErrorOf(message->data.result));
    }
    // Checked again before waiting, since the work just done may have brought what the caller
    // wants.
    if (ready() || finished_) return;
    int waitMs = kPollSliceMs;
    if (const DWORD limit = StallLimit(); limit != 0) {
      const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() -
                                                                              lastProgress_);
      if (idle.count() >= limit) {
        Finish(ERROR_WINHTTP_TIMEOUT);
        return;
      }
      // Wakes in time for the limit: at 29980 ms idle of 30000 it waits 20 ms, not 50. The check
      // above keeps the difference positive.
      waitMs = static_cast<int>(std::min<int64_t>(waitMs, limit - idle.count()));
    }
    curl_multi_poll(curl_->multi, nullptr, 0, waitMs, nullptr);
  }
}

// Buffered bytes are handed out before any error, so a body that breaks off can still be read up
// to the break.
DWORD HttpTransfer::Available(DWORD* count) {
  *count = 0;
  if (Buffered() == 0 && !finished_) {
    if (paused_) {
      // Cleared before resuming, because curl_easy_pause may deliver the held bytes at once, and
      // OnBody may then pause again.
      paused_ = false;
      lastProgress_ = Clock::now();  // time spent paused is the reader's, not a stall
      curl_easy_pause(curl_->easy, CURLPAUSE_CONT);
    }
    Drive([this] { return Buffered() != 0; });
  }
  if (Buffered() != 0) {
    *count = static_cast<DWORD>(std::min<size_t>(Buffered(), UINT32_MAX));
    return 0;
  }
  // After a clean end this is 0 with a count of 0, which tells the reader that the body is
  // complete.
  return error_;
}

// Waits only when nothing is buffered, so it may return less than asked: a count of 100 with 30
// bytes ready copies 30. Success with *read at 0 for a nonzero count means the end.
DWORD HttpTransfer::Read(void* buffer, DWORD count, DWORD* read) {
  *read = 0;
  if (Buffered() == 0) {
    DWORD ready = 0;
    if (const DWORD failed = Available(&ready); failed != 0) return failed;
  }
  const size_t bytes = std::min<size_t>(count, Buffered());
  if (bytes != 0) std::memcpy(buffer, body_.data() + readOffset_, bytes);
  readOffset_ += bytes;
  *read = static_cast<DWORD>(bytes);
  return 0;
}

}  // namespace winplat::internal

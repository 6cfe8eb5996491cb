/*
 * Serve copies the fault set for the path, lets Content fill a separate response, then passes that
 * response on, hands its body to ServeFault, or answers 404. The setters and the server's threads
 * share the three maps under this class's own lock_, which is not the lock of the base's log. No
 * handler or stall runs while lock_ is held.
 */
#include "ratings_server.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace ratingsserver {
namespace {

constexpr char kContentType[] = "application/octet-stream";

// The request target before its query: the first '?' or '&' (the ratings client puts the
// version straight after a file name, "name&v=2"), undecoded.
std::string PathOf(const httplib::Request& request) {
  // With neither character present, find_first_of gives npos and substr keeps the whole target.
  return request.target.substr(0, request.target.find_first_of("?&"));
}

}  // namespace

RatingsServer::RatingsServer() { Start(); }

// Stops here, not only in the base, because running handlers still use the maps and the Serve
// override of this class.
RatingsServer::~RatingsServer() { Stop(); }

void RatingsServer::SetContent(const std::string& path, std::string body) {
  std::lock_guard<std::mutex> guard(lock_);
  contents_[path] = std::move(body);
}

void RatingsServer::SetHandler(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> guard(lock_);
  // An empty function would throw when called, so it is never stored; content set for the path
  // answers again once the handler is gone.
  if (handler) {
    handlers_[path] = std::move(handler);
  } else {
    handlers_.erase(path);
  }
}

void RatingsServer::SetFault(const std::string& path, Fault fault) {
  std::lock_guard<std::mutex> guard(lock_);
  faults_[path] = std::move(fault);
}

void RatingsServer::ClearFault(const std::string& path) {
  std::lock_guard<std::mutex> guard(lock_);
  faults_.erase(path);
}

bool RatingsServer::Content(const httplib::Request& request, httplib::Response& response) {
  const std::string path = PathOf(request);
  Handler handler;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (const auto found = handlers_.find(path); found != handlers_.end()) {
      // Copied so that it runs after the lock is released: a handler may then call the setters,
      // even to replace itself. A handler wins over content set for the same path.
      handler = found->second;
    } else if (const auto content = contents_.find(path); content != contents_.end()) {
      response.status = 200;
      response.body = content->second;
      return true;
    } else {
      return false;
    }
  }
  // Set first, so the handler can override it.
  response.status = 200;
  handler(request, response);
  return true;
}

void RatingsServer::Serve(const httplib::Request& request, httplib::Response& response) {
  std::optional<Fault> fault;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (const auto found = faults_.find(PathOf(request)); found != faults_.end()) {
      fault = found->second;
    }
  }
  httplib::Response answer;
  // Runs even when a fault is set, because some faults send the real body; the handler's side
  // effects therefore still happen. A fault on a path without content applies to an empty body
  // instead of giving 404.
  const bool found = Content(request, answer);
  if (fault) {
    ServeFault(*fault, std::move(answer.body), response);
  } else if (found) {
    response = std::move(answer);
  } else {
    response.status = 404;
  }
}

void RatingsServer::ServeFault(const Fault& fault, std::string content,
                               httplib::Response& response) {
  response.status = 200;
  // The providers below run after this method has returned, so they share ownership of the body.
  auto body = std::make_shared<std::string>(std::move(content));
  switch (fault.kind) {
    case Fault::Kind::kStatus:
      response.status = fault.status;
      if (!fault.location.empty()) response.set_header("Location", fault.location);
      return;
    case Fault::Kind::kEmptyBody:
      return;
    case Fault::Kind::kChunked: {
      const size_t parts = std::max<size_t>(fault.parts, 1);
      response.set_chunked_content_provider(
          kContentType, [body, parts, part = size_t{0}](size_t, httplib::DataSink& sink) mutable {
            // Rounded up, so the last chunk may be shorter: 10 bytes in 3 parts go out as 4, 4 and
            // 2. A short body can take fewer chunks, as 4 bytes in 3 parts go out as 2 and 2, and
            // an empty one ends at once.
            const size_t step = (body->size() + parts - 1) / parts;
            const size_t offset = part * step;
            if (offset < body->size()) {
              sink.write(body->data() + offset, std::min(step, body->size() - offset));
              ++part;
            } else {
              sink.done();
            }
            return true;
          });
      return;
    }
    case Fault::Kind::kStall:
      WaitForStop();
      response.status = 503;
      return;
    case Fault::Kind::kOversized: {
      const auto filler = std::make_shared<std::string>(64 * 1024, 'x');
      response.set_content_provider(fault.bytes, kContentType,
                                    [filler, total = fault.bytes](size_t offset, size_t length,
                                                                  httplib::DataSink& sink) {
                                      // Called again with a higher offset until the total is sent,
                                      // so one 64 KB block serves any size: 150,000 bytes go out
                                      // as 65,536, 65,536 and 18,928.
                                      const size_t bytes = std::min(
                                          {length, filler->size(), total - offset});
                                      return sink.write(filler->data(), bytes);
                                    });
      return;
    }
    case Fault::Kind::kAbruptClose:
      response.set_content_provider(body->size(), kContentType,
                                    [body](size_t offset, size_t, httplib::DataSink& sink) {
                                      // The full size is announced but 7 bytes, for example, send
                                      // only 3.
                                      const size_t half = body->size() / 2;
                                      if (offset < half) sink.write(body->data(), half);
                                      return false;  // drops the connection
                                    });
      return;
  }
}

}  // namespace ratingsserver

// RatingsServer stands in for the ratings server in tests: it answers the paths it was
// given content or a handler for (a path is the request target before its first '?' or
// '&', so "/details&v=2" and "/name.xml&v=2" are "/details" and "/name.xml"), 404 for
// any other, and can be switched per path to answer with a fault instead. Handlers let
// further answers (lookups, configuration files) be added without changing the server.
// Any thread may call; a change applies to the next request.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "loopback_server.h"

namespace ratingsserver {

// What a path answers instead of its content.
struct Fault {
  enum class Kind {
    kStatus,      // `status` with an empty body (a redirect also gets `location`)
    kEmptyBody,   // 200 with no body
    kChunked,     // 200 with the content in `parts` chunks
    kStall,       // no answer until the server stops or releases its stalls (then 503)
    kOversized,   // 200 with `bytes` bytes of 'x'
    kAbruptClose  // 200 announcing the content, then half of it and the connection closed
  };
  Kind kind = Kind::kStatus;
  int status = 0;
  std::string location;
  size_t parts = 3;
  size_t bytes = 0;

  static Fault Status(int status) { return {Kind::kStatus, status}; }
  static Fault Redirect(std::string location) { return {Kind::kStatus, 302, std::move(location)}; }
  static Fault EmptyBody() { return {Kind::kEmptyBody}; }
  static Fault Chunked(size_t parts) { return {Kind::kChunked, 0, {}, parts}; }
  static Fault Stall() { return {Kind::kStall}; }
  static Fault Oversized(size_t bytes) { return {Kind::kOversized, 0, {}, 3, bytes}; }
  static Fault AbruptClose() { return {Kind::kAbruptClose}; }
};

class RatingsServer : public LoopbackServer {
 public:
  // Answers one request of a handled path: 200 and a body, or any other answer.
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  RatingsServer();
  ~RatingsServer() override;

  // `path` answers 200 with `body`.
  void SetContent(const std::string& path, std::string body);
  // `path` is answered by `handler` (an empty one removes the path's handler).
  void SetHandler(const std::string& path, Handler handler);
  // `path` answers with `fault` until ClearFault.
  void SetFault(const std::string& path, Fault fault);
  void ClearFault(const std::string& path);

 protected:
  void Serve(const httplib::Request& request, httplib::Response& response) override;

 private:
  void ServeFault(const Fault& fault, std::string content, httplib::Response& response);
  // The content the path answers with, from its handler or content; false for none.
  bool Content(const httplib::Request& request, httplib::Response& response);

  std::mutex lock_;
  std::map<std::string, std::string> contents_;
  std::map<std::string, Handler> handlers_;
  std::map<std::string, Fault> faults_;
};

}  // namespace ratingsserver

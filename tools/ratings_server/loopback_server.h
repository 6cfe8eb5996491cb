// LoopbackServer is the base of the test servers: a cpp-httplib server on 127.0.0.1 at an
// ephemeral port, listening on a thread of its own from construction to destruction, that
// logs every request (method, raw target, headers, body) and hands it to the derived
// class's Serve. One connection carries one request. Any thread may read the log.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ratingsserver {

struct LoggedRequest {
  std::string method;
  std::string target;  // as the request line carried it
  httplib::Headers headers;
  std::string body;

  // The value of header `name` (matched without regard to case), or empty.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const { return headers.count(name) != 0; }
};

class LoopbackServer {
 public:
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // The port the server listens on.
  uint16_t port() const { return port_; }
  // "127.0.0.1:<port>".
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  // The requests received so far, in order of arrival.
  std::vector<LoggedRequest> Requests() const;
  void ClearRequests();
  // Ends every stalled answer, now and from now on.
  void ReleaseStalls();

 protected:
  LoopbackServer();
  // Derived classes call Stop in their destructor, before their own members go.
  virtual ~LoopbackServer();

  // Answers one request.
  virtual void Serve(const httplib::Request& request, httplib::Response& response) = 0;

  // Starts listening; derived constructors call it last.
  void Start();
  // Releases every Wait, stops the server and joins its thread; idempotent.
  void Stop();
  // Blocks the calling handler until Stop or ReleaseStalls (a stalled answer).
  void WaitForStop();

 private:
  httplib::Server server_;
  std::thread listener_;
  uint16_t port_ = 0;
  mutable std::mutex lock_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  bool stallsReleased_ = false;
  std::vector<LoggedRequest> requests_;
};

}  // namespace ratingsserver

/*
 * The constructor sends the routed methods to one lambda, which logs the request under lock_ and
 * then calls the derived class's Serve with the lock released, so a handler can stall or read the
 * log without blocking others. Start binds the port, runs the listener thread and waits for it;
 * Stop wakes stalled handlers before it joins that thread.
 */
#include "loopback_server.h"

#include <chrono>
#include <stdexcept>

namespace ratingsserver {

std::string LoggedRequest::Header(const std::string& name) const {
  const auto found = headers.find(name);
  return found == headers.end() ? std::string() : found->second;
}

LoopbackServer::LoopbackServer() {
  server_.set_keep_alive_max_count(1);
  // Every target of every method, with its body read, reaches Serve.
  const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Logged before the answer is made, so a client that has its answer finds its request here.
      requests_.push_back({request.method, request.target, request.headers, request.body});
    }
    Serve(request, response);
  };
  constexpr char kAnyTarget[] = ".*";
  server_.Get(kAnyTarget, serve);
  server_.Post(kAnyTarget, serve);
  server_.Put(kAnyTarget, serve);
  server_.Delete(kAnyTarget, serve);
}

LoopbackServer::~LoopbackServer() { Stop(); }

void LoopbackServer::Start() {
  const int port = server_.bind_to_any_port("127.0.0.1");
  if (port <= 0) throw std::runtime_error("cannot bind a loopback port");
  // Set before the listener thread exists, so handlers can read the port without a lock.
  port_ = static_cast<uint16_t>(port);
  listener_ = std::thread([this] { server_.listen_after_bind(); });
  // Stop only reaches a server that is listening, so Start returns once it is.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!server_.is_running()) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("server did not start");
    std::this_thread::yield();
  }
}

void LoopbackServer::Stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  // Must come before the join: the listener waits for its running handlers, and one still in
  // WaitForStop would hold it forever.
  stopped_.notify_all();
  server_.stop();
  if (listener_.joinable()) listener_.join();
}

void LoopbackServer::WaitForStop() {
  std::unique_lock<std::mutex> guard(lock_);
  // Neither flag is ever reset, so a stall that begins later returns at once.
  stopped_.wait(guard, [this] { return stopping_ || stallsReleased_; });
}

void LoopbackServer::ReleaseStalls() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stallsReleased_ = true;
  }
  stopped_.notify_all();
}

std::vector<LoggedRequest> LoopbackServer::Requests() const {
  std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

void LoopbackServer::ClearRequests() {
  std::lock_guard<std::mutex> guard(lock_);
  requests_.clear();
}

}  // namespace ratingsserver

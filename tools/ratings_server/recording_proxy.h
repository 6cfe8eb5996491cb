// RecordingProxy is an HTTP proxy for tests: it logs every request, answers 407 unless
// the request carries "Proxy-Authorization: Basic" with the credentials it was made with,
// and forwards the others (absolute-form targets "http://host:port/path") to their server,
// returning the server's status and body. Any thread may read the log.
#pragma once

#include <string>

#include "loopback_server.h"

namespace ratingsserver {

class RecordingProxy : public LoopbackServer {
 public:
  RecordingProxy(std::string user, std::string password);
  ~RecordingProxy() override;

 protected:
  void Serve(const httplib::Request& request, httplib::Response& response) override;

 private:
  std::string expectedAuthorization_;
};

}  // namespace ratingsserver

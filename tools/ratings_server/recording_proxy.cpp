/*
 * The constructor computes the one header value that is accepted, and Serve compares each request
 * with it before it looks at the target. An accepted request is sent on through a client made for
 * that request alone, so concurrent handlers share nothing that changes.
 */
#include "recording_proxy.h"

namespace ratingsserver {
namespace {

constexpr char kHttpScheme[] = "http://";

std::string Base64(const std::string& text) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < text.size(); i += 3) {
    // The cast keeps a character above 127 from being sign-extended over the other bits. Missing
    // bytes count as zero and their digits become '=': "ab" gives "YWI=".
    uint32_t group = static_cast<uint8_t>(text[i]) << 16;
    if (i + 1 < text.size()) group |= static_cast<uint8_t>(text[i + 1]) << 8;
    if (i + 2 < text.size()) group |= static_cast<uint8_t>(text[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += i + 1 < text.size() ? kDigits[(group >> 6) & 63] : '=';
    out += i + 2 < text.size() ? kDigits[group & 63] : '=';
  }
  return out;
}

}  // namespace

RecordingProxy::RecordingProxy(std::string user, std::string password)
    : expectedAuthorization_("Basic " + Base64(user + ":" + password)) {
  Start();
}

RecordingProxy::~RecordingProxy() { Stop(); }

void RecordingProxy::Serve(const httplib::Request& request, httplib::Response& response) {
  if (request.get_header_value("Proxy-Authorization") != expectedAuthorization_) {
    response.status = 407;
    response.set_header("Proxy-Authenticate", "Basic realm=\"proxy\"");
    return;
  }
  const std::string& target = request.target;
  const size_t pathStart = target.find('/', sizeof kHttpScheme - 1);
  if (target.rfind(kHttpScheme, 0) != 0 || pathStart == std::string::npos) {
    response.status = 400;
    return;
  }
  httplib::Client server(target.substr(0, pathStart));
  // The path goes on as it was received, without being encoded a second time.
  server.set_url_encode(false);
  httplib::Headers headers = request.headers;
  headers.erase("Proxy-Authorization");
  // Left to the client, which writes its own for the server it connects to.
  headers.erase("Host");
  const std::string path = target.substr(pathStart);
  const httplib::Result answer =
      request.method == "POST"
          ? server.Post(path, headers, request.body, request.get_header_value("Content-Type"))
          : server.Get(path, headers);
  if (!answer) {
    response.status = 502;
    return;
  }
  response.status = answer->status;
  response.body = answer->body;
}

}  // namespace ratingsserver

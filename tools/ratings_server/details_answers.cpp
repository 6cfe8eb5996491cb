#include "details_answers.h"

namespace ratingsserver {
namespace {

constexpr char kDetailsPath[] = "/details";
// Deeper than the nesting any client accepts.
constexpr int kDeepNesting = 2000;

// The lines of a POST body, each ended by CR LF (a last line without one counts too).
std::vector<std::string> Lines(const std::string& body) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find("\r\n", start);
    if (end == std::string::npos) end = body.size();
    lines.push_back(body.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The default answer for a URL: its text as the id, quotes and '<' left out.
std::string DefaultSite(const std::string& url) {
  std::string id;
  for (const char c : url) {
    if (c != '"' && c != '<') id += c;
  }
  return "<site id=\"" + id + "\" sr=\"g\" br=\"g\"/>";
}

}  // namespace

DetailsAnswers::DetailsAnswers(RatingsServer& server) : server_(server) {
  server_.SetHandler(kDetailsPath, [this](const httplib::Request& request,
                                          httplib::Response& response) {
    Answer(request, response);
  });
}

DetailsAnswers::~DetailsAnswers() { server_.SetHandler(kDetailsPath, nullptr); }

void DetailsAnswers::SetSite(const std::string& url, std::string site) {
  std::lock_guard<std::mutex> guard(lock_);
  sites_[url] = std::move(site);
}

void DetailsAnswers::SetFault(Fault fault) {
  std::lock_guard<std::mutex> guard(lock_);
  fault_ = fault;
}

std::vector<std::vector<std::string>> DetailsAnswers::Lookups() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lookups_;
}

void DetailsAnswers::Answer(const httplib::Request& request, httplib::Response& response) {
  const std::vector<std::string> urls = request.method == "POST"
                                            ? Lines(request.body)
                                            : std::vector<std::string>{request.get_param_value("url")};
  std::lock_guard<std::mutex> guard(lock_);
  lookups_.push_back(urls);
  std::string body = "<?xml version=\"1.0\"?>\n<ratings>\n";
  for (size_t i = 0; i < urls.size(); ++i) {
    if (fault_ == Fault::kSiteMissing && i + 1 == urls.size()) break;
    const auto found = sites_.find(urls[i]);
    body += found != sites_.end() ? found->second : DefaultSite(urls[i]);
    body += "\n";
  }
  if (fault_ == Fault::kDeepNesting) {
    // Beside the sites, so that only the depth is wrong.
    for (int i = 0; i < kDeepNesting; ++i) body += "<x>";
    for (int i = 0; i < kDeepNesting; ++i) body += "</x>";
    body += "\n";
  }
  if (fault_ != Fault::kMalformed) body += "</ratings>\n";
  response.status = 200;
  response.body = std::move(body);
}

}  // namespace ratingsserver

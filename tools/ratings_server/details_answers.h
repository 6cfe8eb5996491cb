// DetailsAnswers makes a RatingsServer answer the ratings lookups of "/details": the URL of
// a GET's "url" parameter, or each line of a POST's body, gets one "site" element, in
// order, inside the root element "ratings". A URL's element is the one set for it, else
// <site id="URL" sr="g" br="g"/>; like the real server, texts carry bare "&". Faults
// switch the answer to one site too few, malformed XML, or a site nested deeper than any
// client accepts. Any thread may call; a change applies to the next lookup.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ratings_server.h"

namespace ratingsserver {

class DetailsAnswers {
 public:
  enum class Fault { kNone, kSiteMissing, kMalformed, kDeepNesting };

  // Installs the "/details" handler on `server`, which must outlive nothing of this.
  explicit DetailsAnswers(RatingsServer& server);
  ~DetailsAnswers();
  DetailsAnswers(const DetailsAnswers&) = delete;
  DetailsAnswers& operator=(const DetailsAnswers&) = delete;

  // The "site" element `url` is answered with.
  void SetSite(const std::string& url, std::string site);
  void SetFault(Fault fault);
  // The URLs of each lookup so far, as the server read them.
  std::vector<std::vector<std::string>> Lookups() const;

 private:
  void Answer(const httplib::Request& request, httplib::Response& response);

  RatingsServer& server_;
  mutable std::mutex lock_;
  std::map<std::string, std::string> sites_;
  Fault fault_ = Fault::kNone;
  std::vector<std::vector<std::string>> lookups_;
};

}  // namespace ratingsserver

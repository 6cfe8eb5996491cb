// A rating answer read into the site records of a lookup of three URLs, as the lookup
// service reads the server's answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>  // the request helper reports with its assertions

#include "core_module.h"
#include "lookup_request.h"
#include "voradacomm/rating_answer_parser.h"
#include "voradacomm/ratings_cache.h"
#include "voradacomm/ratings_statics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!vntest::BindCoreModule()) std::abort();
  CRefPtr<vntest::TestLookupRequest> request;
  vntest::TestLookupRequest::Create({u"http://a/", u"https://b/?q", u"http://c/"}, &request);
  RatingAnswerParser parser(lumpath::ProcessCategoryCodes());
  if (parser.Parse(std::string(reinterpret_cast<const char*>(data), size))) {
    parser.ReadSites(request.Get(), {0, 1, 2});
  }
  CRatingsCacheHolder().Set(nullptr);
  return 0;
}

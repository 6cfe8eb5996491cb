// SiteRecord is the caller's record of one URL of a lookup: the URL asked about, and what
// the ratings server answered for it (site id, properties, threat categories with their
// counts, group counters, flag bits, reporter lists, cache expiry). It is a counted
// framework object, so the ratings cache can keep one beyond the lookup. While a lookup
// fills a record nobody else may use it; afterwards any one thread may read it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "frame/object_base.h"
#include "frame/ref_ptr.h"
#include "winplat/automation.h"

namespace lumpath {

// Orders BSTRs as VarBstrCmp does under the user's default locale.
struct BstrLess {
  bool operator()(const winplat::Bstr& a, const winplat::Bstr& b) const {
    return VarBstrCmp(a.get(), b.get(), LOCALE_USER_DEFAULT, 0) == VARCMP_LT;
  }
};

using BstrSet = std::set<winplat::Bstr, BstrLess>;

// The threat categories of a site: category code to count.
struct CategoryTable {
  std::unordered_map<std::u16string, int32_t> counts;
};

}  // namespace lumpath

class SiteRecord : public CTalObject<ITalBase> {
 public:
  // A new, empty record with one reference, into *out; false when memory ran out.
  static bool Create(CRefPtr<SiteRecord>* out);

  std::u16string requestedUrl;  // empty: not sent, gets no answer
  std::u16string siteId;
  uint32_t flags = 0;
  lumpath::CategoryTable categories;
  int32_t annoyCount = 0;
  int32_t identityCount = 0;
  int32_t shoppingCount = 0;
  int32_t computerCount = 0;
  std::map<std::u16string, std::u16string> properties;
  lumpath::BstrSet monitorReporters;
  lumpath::BstrSet officialSiteReporters;
  lumpath::BstrSet authorizedResellerReporters;
  int64_t expiry = 0;  // seconds since 1970-01-01 UTC; 0: not to be cached

 private:
  SiteRecord() = default;
};

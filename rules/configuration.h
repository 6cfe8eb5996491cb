// Configuration, the rules data object: every rule record of a compile or a load under
// one framework object, with the tag searches built from its trusted domains. Its
// QueryInterface answers no interface at all; holders use the object directly. AddRef and
// Release may be called from any thread; everything else belongs to one thread at a time.

#ifndef RULES_CONFIGURATION_H_
#define RULES_CONFIGURATION_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ITalBase.h"
#include "frame/object_base.h"
#include "rules/fast_tag_search.h"
#include "rules/location_entry_list.h"
#include "rules/net_locations.h"
#include "rules/proxy_pattern.h"
#include "rules/resources.h"
#include "rules/rules_cipher.h"
#include "rules/trusted_domain_info.h"
#include "rules/url_analysis_data.h"
#include "winplat/types.h"

namespace rules {

class Configuration final : public CTalOwnerSlots<ITalBaseImpl<CTalThreadSafeRefCount>>,
                            public ITalBase {
 public:
  // Tags of the trusted-domain lists that the tag searches are built from.
  static constexpr int32_t kUTTag = 8;
  static constexpr int32_t kTTTag = 9;
  static constexpr int32_t kDTTag = 10;
  static constexpr int32_t kCTTag = 11;

  // Answers nothing: VN_E_INVALIDARG for a null `out`, otherwise null and VN_E_NOINTERFACE.
  VNRESULT QueryInterface(const _TALGUID* iid, void** out) override;
  int32_t AddRef() override;
  int32_t Release() override;

  // Empties the identifier lists, the URL-analysis texts, the redirector patterns and the
  // trusted domains; the location indexes, URL-analysis table, tag searches, resources and
  // extras stay.
  void Clear();

  // Rebuilds the TT, UT and CT tag searches (timed as "InitFastTagsSearching"); true when
  // all three were built.
  bool InitFastTagsSearching();

  // Rebuilds the tags of `search` from the list `tag` names of every trusted domain, in
  // domain order, then sorts them. False when a domain is met with a tag outside 8-11, or
  // when the domains outgrow the tag index.
  bool AddTagsFromTrustedDomains(FastTagSearch& search, int32_t tag);

  ::rules::Resources Resources;
  NetLocations SafeListLocations;
  NetLocations IdentifierLocations;
  LocationEntryList IdentifierEntries;
  std::map<std::u16string, std::u16string> IdentifierDomains;
  NetLocations SearchServiceLocations;
  NetLocations PopularSiteLocations;
  NetLocations WebHostingLocations;
  NetLocations SafeListExceptionLocations;
  NetLocations TrustedDomainLocations;
  std::vector<ProxyPattern> ProxyPatterns;
  std::map<std::u16string, float> UrlAnalysisWeights;
  std::vector<std::u16string> UrlAnalysisWords;
  CURLAnalysisData UrlAnalysis;
  std::map<std::u16string, TrustedDomainInfo> TrustedDomains;
  FastTagSearch TTSearch;
  FastTagSearch UTSearch;
  FastTagSearch CTSearch;
  // ExtraText1 to ExtraText7: carried through compiled files, never filled here.
  std::array<std::u16string, 7> ExtraTexts;
  bool ExtraFlag = false;

 private:
  friend HRESULT CreateConfiguration(Configuration** out);

  Configuration() = default;
  ~Configuration() override = default;

  CipherSetUp cipherSetUp_;
};

// Makes a Configuration holding one reference for the caller: S_OK, or E_OUTOFMEMORY with
// a null result.
HRESULT CreateConfiguration(Configuration** out);

}  // namespace rules

#endif  // RULES_CONFIGURATION_H_

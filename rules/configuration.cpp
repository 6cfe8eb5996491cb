#include "rules/configuration.h"

#include <new>

#include "rules/scoped_execution_timer.h"

namespace rules {
namespace {

const std::vector<std::u16string>* TagList(const TrustedDomainInfo& info, int32_t tag) {
  switch (tag) {
    case Configuration::kUTTag:
      return &info.UT;
    case Configuration::kTTTag:
      return &info.TT;
    case Configuration::kDTTag:
      return &info.DT;
    case Configuration::kCTTag:
      return &info.CT;
    default:
      return nullptr;
  }
}

}  // namespace

VNRESULT Configuration::QueryInterface(const _TALGUID* /*iid*/, void** out) {
  if (out == nullptr) return VN_E_INVALIDARG;
  *out = nullptr;
  return VN_E_NOINTERFACE;
}

int32_t Configuration::AddRef() { return AddRefObject(); }

int32_t Configuration::Release() { return ReleaseObject(); }

void Configuration::Clear() {
  IdentifierEntries.clear();
  IdentifierDomains.clear();
  UrlAnalysisWeights.clear();
  UrlAnalysisWords.clear();
  ProxyPatterns.clear();
  TrustedDomains.clear();
}

bool Configuration::InitFastTagsSearching() {
  CScopedExecutionTimer timer(u"InitFastTagsSearching");
  const bool tt = AddTagsFromTrustedDomains(TTSearch, kTTTag);
  const bool ut = AddTagsFromTrustedDomains(UTSearch, kUTTag);
  const bool ct = AddTagsFromTrustedDomains(CTSearch, kCTTag);
  return tt && ut && ct;
}

bool Configuration::AddTagsFromTrustedDomains(FastTagSearch& search, int32_t tag) {
  search.Tags.clear();
  // Counted first, so the tags are stored without growth slack.
  size_t tagCount = 0;
  for (const auto& domain : TrustedDomains) {
    const std::vector<std::u16string>* items = TagList(domain.second, tag);
    if (items == nullptr) return false;
    tagCount += items->size();
  }
  search.Tags.reserve(tagCount);
  for (const auto& [domainName, info] : TrustedDomains) {
    for (const std::u16string& item : *TagList(info, tag)) {
      if (!search.AddTag(domainName, item)) return false;
    }
  }
  search.SortTags();
  return true;
}

HRESULT CreateConfiguration(Configuration** out) {
  *out = nullptr;
  try {
    *out = new Configuration;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  (*out)->AddRef();
  return S_OK;
}

}  // namespace rules

/*
 * Reads one answer in two steps: Parse converts and escapes the text and builds the element tree
 * in answer_, then ReadSites walks that tree, so Parse has to succeed first. Sites and records are
 * paired by position alone. For each site the attributes are read first, then each child element
 * as a category, whose detail children add flags and reporters. The finished record goes to the
 * ratings cache last, and only with an expiry.
 */
#include "voradacomm/rating_answer_parser.h"

#include <algorithm>
#include <climits>

#include "frame/trace.h"
#include "voradacomm/ratings_cache.h"
#include "winplat/text.h"

// {C3A85F21-6D4B-4E90-B17C-2F8E5D0A9B46}
VN_TRACE_UNIT(0xC3A85F21, 0x6D4B, 0x4E90, 0xB1, 0x7C, 0x2F, 0x8E, 0x5D, 0x0A, 0x9B, 0x46)

namespace {

constexpr char16_t kSite[] = u"site";
constexpr char16_t kDetail[] = u"d";
constexpr char16_t kUnrated[] = u"u";
constexpr char16_t kMarkMonitor[] = u"MarkMonitor";
constexpr char16_t kMarkMonitorReporter[] = u"MarkMonitor, Inc.";

struct CodeFlag {
  const char16_t* code;
  uint32_t flag;
};
constexpr CodeFlag kCodeFlags[] = {{u"CERT", RatingAnswerParser::kFlagCert},
                                   {u"PRIV", RatingAnswerParser::kFlagPriv},
                                   {u"NETWK", RatingAnswerParser::kFlagNetwork},
                                   {u"CTFGS", RatingAnswerParser::kFlagCounterfeitGoods},
                                   {u"RCGS", RatingAnswerParser::kFlagReplicaGoods}};

// a + b, held at the ends of the 32-bit range.
int32_t SaturatedAdd(int32_t a, int32_t b) {
  // The sum is made in 64 bits, where two 32-bit values cannot overflow: INT32_MAX + 1 comes back
  // as INT32_MAX.
  const int64_t sum = int64_t{a} + b;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

void AddReporter(lumpath::BstrSet& reporters, const std::u16string& name) {
  // When the allocation fails the name is left out; a name that BstrLess finds equal to a stored
  // one is not added again.
  winplat::Bstr copy(SysAllocStringLen(name.data(), static_cast<UINT>(name.size())));
  if (copy.get() != nullptr) reporters.insert(std::move(copy));
}

}  // namespace

size_t EscapeAmpersands(std::u16string& text) {
  const size_t count = static_cast<size_t>(std::count(text.begin(), text.end(), u'&'));
  if (count == 0) return 0;
  static constexpr char16_t kEntity[] = {u'a', u'm', u'p', u';'};
  // Each "&" grows by four characters: "a&b" has 3, gets 3 + 4 = 7 and becomes "a&amp;b".
  std::u16string escaped(text.size() + 4 * count, u'\0');
  size_t out = 0;
  for (const char16_t c : text) {
    escaped[out++] = c;
    if (c == u'&') {
      for (const char16_t e : kEntity) escaped[out++] = e;
    }
  }
  text = std::move(escaped);
  return count;
}

RatingAnswerParser::RatingAnswerParser(const lumpath::CategoryCodeSets& codes) : codes_(codes) {}

bool RatingAnswerParser::Parse(const std::string& answer) {
  VN_TRACE_INFO(10);
  std::u16string text = winplat::CodePageToWide(answer, CP_ACP);
  if (const size_t escaped = EscapeAmpersands(text); escaped != 0) {
    VN_TRACE_INFO(11, static_cast<uint32_t>(escaped));
  }
  if (!answer_.Parse(text.data(), text.size() * sizeof(char16_t))) {
    VN_TRACE_ERROR(12);
    return false;
  }
  VN_TRACE_INFO(13);
  return true;
}

bool RatingAnswerParser::ReadSites(ILookupRequest* request, const std::vector<size_t>& sent) {
  VN_TRACE_INFO(14);
  std::vector<const lumpath::StoreNode*> sites;
  answer_.FindChildren(kSite, &sites);
  const std::vector<SiteRecord*>& records = request->GetRecords();
  // Nothing but the position ties a site to its URL, so one extra or missing site would shift
  // later results to the wrong records.
  if (sites.size() != sent.size()) {
    VN_TRACE_ERROR(15, static_cast<uint32_t>(sites.size()), static_cast<uint32_t>(sent.size()));
    return false;
  }
  // One reference for the whole loop keeps the records of this answer in the same cache, even if
  // the process-wide one is changed meanwhile.
  CRatingsCacheHolder cache;
  for (nextRecord_ = 0; nextRecord_ < sites.size(); ++nextRecord_) {
    const size_t index = sent[nextRecord_];
    if (index >= records.size() || records[index] == nullptr) {
      VN_TRACE_ERROR(16, static_cast<uint32_t>(index));
      break;
    }
    CRefPtr<SiteRecord> record;
    record.Assign(records[index]);
    const lumpath::StoreNode& site = *sites[nextRecord_];
    ReadSiteAttributes(site, record.Get());
    for (const auto& [name, category] : site.GetChildren()) {
      VN_TRACE_INFO(17, name);
      ReadCategory(*category, record.Get());
      for (const auto& [detailName, detail] : category->GetChildren()) {
        if (detailName == kDetail) {
          ReadDetail(*detail, record.Get());
        } else {
          VN_TRACE_INFO(18, detailName);
        }
      }
    }
    if (cache.Get() != nullptr && record->expiry != 0) cache.Get()->Insert(record.Get());
  }
  VN_TRACE_INFO(19);
  return true;
}

void RatingAnswerParser::ReadSiteAttributes(const lumpath::StoreNode& site, SiteRecord* record) {
  std::u16string value;
  // FindAttribute empties its target when there is no "id", so siteId cannot keep an older value;
  // Insert then refuses the record.
  if (!site.FindAttribute(u"id", &record->siteId)) VN_TRACE_ERROR(20);
  for (const char16_t* property : {u"sr", u"br"}) {
    if (!site.FindAttribute(property, &value)) {
      VN_TRACE_WARNING(21, property);
      value = std::u16string(kUnrated);
    }
    record->properties.insert_or_assign(property, value);
  }
  if (site.FindAttribute(u"cache", &value)) {
    // The value is a lifetime in seconds: "3600" sets the expiry to now + 3600, while "0" or text
    // that does not start with a number gives 0 and the record is not cached.
    SetCacheExpiry(record, wcstoul(value.c_str(), nullptr, 10));
  } else {
    VN_TRACE_WARNING(22);
  }
}

void RatingAnswerParser::ReadCategory(const lumpath::StoreNode& category, SiteRecord* record) {
  std::u16string value;
  // Without "cnt" the category counts once; text that is no number gives 0.
  const int32_t count = category.FindAttribute(u"cnt", &value) ? _wtoi(value.c_str()) : 1;
  const std::u16string code = winplat::ToUpper(category.GetName());
  // emplace keeps the first count stored for a code, while the group counter below adds the count
  // of each element.
  record->categories.counts.emplace(code, count);
  VN_TRACE_INFO(23, code, count);
  const winplat::Bstr group = FindGroup(code);
  // A code in none of the sets has an empty group and ends at nullptr, so it changes no counter;
  // its count and flag bit are still recorded.
  int32_t* counter = IsGroupName(group.get(), u"annoy")      ? &record->annoyCount
                     : IsGroupName(group.get(), u"identity") ? &record->identityCount
                     : IsGroupName(group.get(), u"shopping") ? &record->shoppingCount
                     : IsGroupName(group.get(), u"computer") ? &record->computerCount
                                                             : nullptr;
  if (counter != nullptr) {
    *counter = SaturatedAdd(*counter, count);
    VN_TRACE_INFO(24, group.get(), *counter);
  } else {
    VN_TRACE_INFO(25, code);
  }
  for (const CodeFlag& flag : kCodeFlags) {
    if (code == flag.code) {
      record->flags |= flag.flag;
      VN_TRACE_INFO(26, record->flags);
      break;
    }
  }
}

void RatingAnswerParser::ReadDetail(const lumpath::StoreNode& detail, SiteRecord* record) {
  std::u16string source;
  std::u16string reporter;
  const bool reported = detail.FindAttribute(u"reported_by", &reporter);
  // This stands before the "id" check, because a detail without an id can still add a reporter
  // here; without "reported_by" the fixed name is used.
  if (detail.FindAttribute(u"src", &source) && winplat::EqualsNoCase(source, kMarkMonitor)) {
    AddReporter(record->monitorReporters, reported ? reporter : kMarkMonitorReporter);
  }
  std::u16string id;
  if (!detail.FindAttribute(u"id", &id)) return;
  if (winplat::EqualsNoCase(id, u"IR500")) {
    record->flags |= kFlagIr500;
    VN_TRACE_INFO(27, record->flags);
  }
  if (!reported) return;
  if (winplat::EqualsNoCase(id, u"Authorized Reseller")) {
    AddReporter(record->authorizedResellerReporters, reporter);
  } else if (winplat::EqualsNoCase(id, u"Official Site")) {
    AddReporter(record->officialSiteReporters, reporter);
  }
}

winplat::Bstr RatingAnswerParser::FindGroup(const std::u16string& code) const {
  const std::pair<const lumpath::CategoryCodeSet*, const char16_t*> groups[] = {
      {codes_.annoy, u"annoy"},
      {codes_.identity, u"identity"},
      {codes_.shopping, u"shopping"},
      {codes_.computer, u"computer"}};
  // The first set holding the code wins, so a code in both annoy and shopping counts only for
  // annoy. The set pointers have to be non-null.
  for (const auto& [codes, name] : groups) {
    if (codes->count(code) != 0) return winplat::Bstr(SysAllocString(name));
  }
  return winplat::Bstr(SysAllocString(u""));
}

// RatingAnswerParser turns the ratings server's answer to one lookup into the results: the
// answer's "site" elements fill, in order, the site records of the URLs that were sent
// (site id, "sr" and "br" properties, threat categories with their counts, group counters,
// flag bits, reporter lists, cache expiry), and records with an expiry go into the
// process-wide ratings cache. One parser per answer, used by one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "voradacomm/expat_store_node.h"
#include "voradacomm/lookup_interfaces.h"
#include "voradacomm/threat_categories.h"

class IRatingAnswerParser {
 public:
  virtual ~IRatingAnswerParser() = default;
  // Converts (ANSI code page), repairs (every "&" escaped) and parses the answer.
  virtual bool Parse(const std::string& answer) = 0;
  // Fills the records of `request` at the indexes `sent`, in order, from the answer's
  // "site" elements: false, no record touched, when their number is not sent.size().
  virtual bool ReadSites(ILookupRequest* request, const std::vector<size_t>& sent) = 0;
};

class RatingAnswerParser : public IRatingAnswerParser {
 public:
  // Flag bits of a site record.
  static constexpr uint32_t kFlagCert = 0x01;
  static constexpr uint32_t kFlagIr500 = 0x02;
  static constexpr uint32_t kFlagPriv = 0x04;
  static constexpr uint32_t kFlagNetwork = 0x08;
  static constexpr uint32_t kFlagCounterfeitGoods = 0x10;
  static constexpr uint32_t kFlagReplicaGoods = 0x20;

  explicit RatingAnswerParser(const lumpath::CategoryCodeSets& codes);

  bool Parse(const std::string& answer) override;
  bool ReadSites(ILookupRequest* request, const std::vector<size_t>& sent) override;

 private:
  void ReadSiteAttributes(const lumpath::StoreNode& site, SiteRecord* record);
  void ReadCategory(const lumpath::StoreNode& category, SiteRecord* record);
  void ReadDetail(const lumpath::StoreNode& detail, SiteRecord* record);
  // The group of `code` ("annoy", "identity", "shopping", "computer") or an empty BSTR.
  winplat::Bstr FindGroup(const std::u16string& code) const;

  size_t nextRecord_ = 0;
  lumpath::ExpatStoreNode answer_;
  lumpath::CategoryCodeSets codes_;
};

// Replaces every "&" of `text` by "&amp;"; the number replaced.
size_t EscapeAmpersands(std::u16string& text);

#include "rules/io/location_lines.h"

#include "frame/trace.h"
#include "rules/io/rule_counts.h"
#include "rules/ipv4.h"
#include "rules/text_helpers.h"

VN_TRACE_UNIT(0x1c9f4b27, 0x86d0, 0x4e3a, 0xb5, 0x62, 0x0f, 0x7a, 0xe8, 0x43, 0xd1, 0x9c);

namespace rules {
namespace {

constexpr std::string_view kTrustedDomainPrefix = "<Trusted.Domain D=\"";

// The name of a "<Trusted.Domain D="name">" line of SafeList.xml, if it is one.
std::optional<std::string_view> TrustedDomainOfTag(std::string_view tag) {
  if (tag.substr(0, kTrustedDomainPrefix.size()) != kTrustedDomainPrefix) return std::nullopt;
  const std::string_view rest = tag.substr(kTrustedDomainPrefix.size());
  const size_t quote = rest.find('"');
  if (quote == std::string_view::npos) return std::nullopt;
  return rest.substr(0, quote);
}

}  // namespace

std::optional<LocationEntry> EntryOfLine(const RuleLine& line, bool* hasRange) {
  LocationEntry entry;
  if (line.tag == "<URL>") {
    entry.Kind = LocationEntry::kUrl;
  } else if (line.tag == "<Domain>") {
    entry.Kind = LocationEntry::kDomain;
  } else if (line.tag == "<Hostname>") {
    entry.Kind = LocationEntry::kHostname;
  } else if (line.tag == "<Network>") {
    entry.Kind = LocationEntry::kNetwork;
    // A network text the parser rejects gives no range; the entry stays.
    const bool parsed = ParseNetwork(line.value, entry);
    if (!parsed) VN_TRACE_WARNING(10, "Network entry without a range", std::string(line.value));
    if (hasRange != nullptr) *hasRange = parsed;
    return entry;
  } else {
    return std::nullopt;
  }
  entry.Name = DecodeText(line.value);
  return entry;
}

bool IdentifierLines::OnLine(const RuleLine& line) {
  if (std::optional<LocationEntry> entry = EntryOfLine(line)) {
    if (entry->Kind == LocationEntry::kUrl) CountUrlRule();
    if (entry->Kind == LocationEntry::kHostname) CountHostnameRule();
    lastEntry_ = configuration_.IdentifierEntries.size();
    configuration_.IdentifierEntries.push_back(*entry);
    return true;
  }
  if (line.tag != "<TD>" || !lastEntry_) return true;
  LocationEntry last = configuration_.IdentifierEntries[*lastEntry_];
  last.Group = AnsiToWide(line.value);
  configuration_.IdentifierDomains[last.Name] = last.Group;
  configuration_.IdentifierEntries.SetGroup(*lastEntry_, last.Group);
  return configuration_.IdentifierLocations.AddLocation(last);
}

bool SafeListLines::OnLine(const RuleLine& line) {
  if (line.tag == "<Exception.Domains>") {
    inExceptions_ = true;
    return true;
  }
  if (line.tag == "</Exception.Domains>") {
    inExceptions_ = false;
    return true;
  }
  bool hasRange = false;
  if (std::optional<LocationEntry> entry = EntryOfLine(line, &hasRange)) {
    return OnEntry(std::move(*entry), hasRange);
  }
  const std::optional<std::string_view> trustedDomain = TrustedDomainOfTag(line.tag);
  if (!trustedDomain || trustedDomain->empty()) return true;
  trustedDomain_ = AnsiToWide(*trustedDomain);
  LocationEntry domain;
  domain.Kind = LocationEntry::kDomain;
  domain.Name = trustedDomain_;
  domain.Group = trustedDomain_;
  return configuration_.SafeListLocations.AddLocation(domain);
}

bool SafeListLines::OnEntry(LocationEntry entry, bool hasRange) {
  if (inExceptions_) {
    if (!configuration_.SafeListExceptionLocations.AddLocation(entry)) return false;
  } else {
    entry.Group = trustedDomain_;
    if (!configuration_.SafeListLocations.AddLocation(entry)) return false;
  }
  if (entry.Kind == LocationEntry::kNetwork && hasRange) {
    const auto record = configuration_.TrustedDomains.find(trustedDomain_);
    if (record != configuration_.TrustedDomains.end()) {
      record->second.IPRanges.push_back(IPRange{entry.RangeStart, entry.RangeEnd});
    }
  }
  return true;
}

bool LocationListLines::OnLine(const RuleLine& line) {
  const std::optional<LocationEntry> entry = EntryOfLine(line);
  return !entry || locations_.AddLocation(*entry);
}

}  // namespace rules

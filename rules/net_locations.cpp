#include "rules/net_locations.h"

#include <algorithm>

#include "frame/trace.h"
#include "rules/pause.h"
#include "rules/super_fast_hash.h"
#include "rules/text_helpers.h"

VN_TRACE_UNIT(0x8e41d02b, 0x6a7c, 0x4f13, 0xb5, 0x9e, 0x21, 0xc4, 0x7d, 0x0a, 0x63, 0xf8);

namespace rules {
namespace {

constexpr std::u16string_view kWildcardPrefix = u"*.";

bool IsNumericName(const std::string& name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == '*' || c == '.'; });
}

bool StartsWithWildcard(const std::u16string& name) {
  return name.compare(0, kWildcardPrefix.size(), kWildcardPrefix) == 0;
}

HashLocation MakeHashLocation(const std::string& name, uint32_t flags) {
  HashLocation location;
  location.Hash = SuperFastHash(name);
  location.ReverseHash = ReversedSuperFastHash(name);
  location.Info = HashLocation::kAlwaysSet | flags |
                  (static_cast<uint32_t>(name.size()) << HashLocation::kLengthShift);
  return location;
}

// The bytes a name is hashed over, lower-cased and in the ANSI code page; none, traced,
// when it is too long for the index: longer names fit no length field, and their label
// chains would nest too deep.
std::optional<std::string> IndexableName(const std::u16string& name) {
  std::string normalized = WideToAnsi(ToLowerCopy(name));
  if (normalized.size() > NetLocations::kMaxNameLength) {
    VN_TRACE_ERROR(10, "NetLocations: name too long for the index", static_cast<uint32_t>(normalized.size()));
    return std::nullopt;
  }
  return normalized;
}

// Sorts the array, first giving back the room its growth left unused: the arrays are
// complete when they are finalized and live as long as the records.
void SortByHashes(std::vector<HashLocation>& locations) {
  locations.shrink_to_fit();
  std::stable_sort(locations.begin(), locations.end(), [](const HashLocation& a, const HashLocation& b) {
    return a.Hash != b.Hash ? a.Hash < b.Hash : a.ReverseHash < b.ReverseHash;
  });
}

}  // namespace

NetLocations::NetLocations() : LabelPatterns{"*"} {}

bool NetLocations::AddLocation(const LocationEntry& entry) {
  Entries.push_back(entry);
  switch (entry.Kind) {
    case LocationEntry::kDomain:
      return AddDomainName(entry.Name, entry.Group);
    case LocationEntry::kUrl:
      return AddHashLocation(entry.Name, entry.Group);
    case LocationEntry::kHostname:
      return AddHostName(entry.Name, entry.Group);
    default:
      return true;
  }
}

bool NetLocations::AddHashLocation(const std::u16string& name, const std::u16string& group) {
  const std::optional<std::string> normalized = IndexableName(name);
  const std::optional<uint32_t> groupBits = normalized ? GroupBits(group) : std::nullopt;
  if (!groupBits) return false;
  UrlLocations.push_back(MakeHashLocation(*normalized, *groupBits));
  return true;
}

bool NetLocations::AddDomainName(const std::u16string& name, const std::u16string& group) {
  if (StartsWithWildcard(name)) return AddName(name.substr(kWildcardPrefix.size()), group, false);
  return AddName(name, group, false);
}

bool NetLocations::AddHostName(const std::u16string& name, const std::u16string& group) {
  if (StartsWithWildcard(name)) return AddName(name.substr(kWildcardPrefix.size()), group, false);
  return AddName(name, group, true);
}

bool NetLocations::AddName(const std::u16string& name, const std::u16string& group, bool exact) {
  const std::optional<std::string> normalized = IndexableName(name);
  const std::optional<uint32_t> groupBits = normalized ? GroupBits(group) : std::nullopt;
  if (!groupBits) return false;
  const bool numeric = IsNumericName(*normalized);

  if (normalized->find('*') == std::string::npos) {
    const uint32_t flags = *groupBits | (numeric ? HashLocation::kNumeric : 0);
    (exact ? HostLocations : DomainLocations).push_back(MakeHashLocation(*normalized, flags));
    return true;
  }

  std::vector<std::string> labels;
  SplitAtDots(*normalized, labels);
  std::vector<LabelTriple> triples;
  triples.reserve(labels.size());
  for (const std::string& label : labels) {
    LabelTriple triple;
    if (label.find('*') == std::string::npos) {
      triple.Hash = SuperFastHash(label);
      triple.ReverseHash = ReversedSuperFastHash(label);
    } else if (label != "*") {
      const std::optional<uint32_t> patternIndex = GetLabelPatternIndex(label);
      if (!patternIndex) return false;
      triple.PatternIndex = *patternIndex;
    }
    triples.push_back(triple);
  }
  const uint32_t groupIndex = *groupBits & HashLocation::kGroupIndexMask;
  (exact ? HostPatternTrie : DomainPatternTrie).Insert(triples, groupIndex, numeric);
  return true;
}

std::optional<uint32_t> NetLocations::GetGroupIndex(const std::u16string& group) {
  if (const std::optional<size_t> found = Groups.Find(group)) return static_cast<uint32_t>(*found);
  if (Groups.size() >= HashLocation::kGroupLimit) {
    VN_TRACE_ERROR(11, "NetLocations::GetGroupIndex: too many groups", group);
    return std::nullopt;
  }
  return static_cast<uint32_t>(Groups.Append(group));
}

std::optional<uint32_t> NetLocations::GetLabelPatternIndex(const std::string& label) {
  if (const std::optional<size_t> found = LabelPatterns.Find(label)) return static_cast<uint32_t>(*found);
  if (LabelPatterns.size() >= PatternTrie::kPatternIndexLimit) {
    VN_TRACE_ERROR(12, "NetLocations::GetLabelPatternIndex: too many label patterns", label);
    return std::nullopt;
  }
  return static_cast<uint32_t>(LabelPatterns.Append(label));
}

bool NetLocations::Finalize(int32_t pause) {
  SortByHashes(UrlLocations);
  Pause(pause);
  SortByHashes(HostLocations);
  Pause(pause);
  SortByHashes(DomainLocations);
  Pause(pause);
  const auto isMultiStar = [this](uint32_t patternIndex) { return IsMultiStar(patternIndex); };
  if (!DomainPatternTrie.Flatten(isMultiStar, DomainPatternTable)) {
    VN_TRACE_ERROR(13, "NetLocations::Finalize: domain pattern table too large");
    return false;
  }
  Pause(pause);
  if (!HostPatternTrie.Flatten(isMultiStar, HostPatternTable)) {
    VN_TRACE_ERROR(14, "NetLocations::Finalize: host pattern table too large");
    return false;
  }
  return true;
}

std::optional<uint32_t> NetLocations::GroupBits(const std::u16string& group) {
  if (group.empty()) return 0;
  const std::optional<uint32_t> index = GetGroupIndex(group);
  if (!index) return std::nullopt;
  return HashLocation::kHasGroup | *index;
}

bool NetLocations::IsMultiStar(uint32_t patternIndex) const {
  if (patternIndex >= LabelPatterns.size()) return false;
  const std::string& label = LabelPatterns[patternIndex];
  return std::count(label.begin(), label.end(), '*') > 1;
}

}  // namespace rules

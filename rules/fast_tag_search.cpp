#include "rules/fast_tag_search.h"

#include <algorithm>

#include "rules/text_helpers.h"

namespace rules {

bool FastTagSearch::AddTag(const std::u16string& domainName, const std::u16string& item) {
  uint16_t index = FastTag::kNoDomain;
  if (!domainName.empty()) {
    const std::optional<size_t> found = Domains.Find(domainName);
    const size_t position = found ? *found : Domains.size();
    if (position >= FastTag::kNoDomain) return false;
    if (!found) Domains.Append(domainName);
    index = static_cast<uint16_t>(position);
  }
  Tags.push_back(FastTag{ToLowerCopy(item), index});
  return true;
}

void FastTagSearch::SortTags() {
  std::stable_sort(Tags.begin(), Tags.end(),
                   [](const FastTag& a, const FastTag& b) { return a.Text < b.Text; });
}

}  // namespace rules

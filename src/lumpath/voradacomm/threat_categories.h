// The four threat-category code sets of the rating answers: which category codes count for
// the groups "annoy", "identity", "shopping" and "computer". Each set is a process-wide
// constant (ratings_statics.h) built from the lists here; membership is exact and
// case-sensitive. Read-only after load, so any thread may read them.
#pragma once

#include <string>
#include <unordered_set>

namespace lumpath {

using CategoryCodeSet = std::unordered_set<std::u16string>;

CategoryCodeSet MakeAnnoyCategoryCodes();
CategoryCodeSet MakeIdentityCategoryCodes();
CategoryCodeSet MakeShoppingCategoryCodes();
CategoryCodeSet MakeComputerCategoryCodes();

// The four sets in the order the groups are tested: annoy, identity, shopping, computer.
struct CategoryCodeSets {
  const CategoryCodeSet* annoy;
  const CategoryCodeSet* identity;
  const CategoryCodeSet* shopping;
  const CategoryCodeSet* computer;
};

}  // namespace lumpath

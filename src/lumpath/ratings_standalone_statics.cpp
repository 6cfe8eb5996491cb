// The ratings client's process-wide objects (ratings_statics.h) for programs other than
// the module: built at first use and destroyed when the program ends, the lock first.
#include "voradacomm/ratings_cache.h"
#include "voradacomm/ratings_statics.h"
#include "vnLib/CriticalSection.h"

namespace lumpath {

CRefPtr<CRatingsCache>& ProcessRatingsCache() {
  static CRefPtr<CRatingsCache> cache;
  return cache;
}

vnLib::CCriticalSection& ProcessRatingsCacheLock() {
  ProcessRatingsCache();  // built first, so destroyed after the lock
  static vnLib::CCriticalSection lock;
  return lock;
}

CategoryCodeSets ProcessCategoryCodes() {
  static const CategoryCodeSet annoy = MakeAnnoyCategoryCodes();
  static const CategoryCodeSet identity = MakeIdentityCategoryCodes();
  static const CategoryCodeSet shopping = MakeShoppingCategoryCodes();
  static const CategoryCodeSet computer = MakeComputerCategoryCodes();
  return {&annoy, &identity, &shopping, &computer};
}

}  // namespace lumpath

// Every static object of the module, in one unit so that they are built in this order
// and destroyed in the reverse order:
//   1. string support (std::u16string needs no static object)
//   2. the delay loader of the framework core module
//   3. zip kit tables and the COM support's placeholder (none needed here)
//   4. the cached shared managed loader and its lock
//   5. the product-information object
//   6. the lock of the feature-settings singleton
//   7. the statics of the rules code
//   8. the statics of the ratings client
//   9. the SHA-1 provider of the file-trust component
// The rules code, linked in with the definitions update, keeps its reader state per
// compile; its process-wide state (the rule counts of the last compile, the rules-file
// cipher's key) is constant-initialised, so it exists before row 1 and row 7 builds
// nothing.

#include "frame/module_statics.h"

#include <optional>

#include "frame/delay_loader.h"
#include "frame/process_statics.h"
#include "frame/product_info.h"
#include "frame/shared_managed_loader.h"
#include "filetrust/sha1_provider.h"
#include "voradacomm/ratings_cache.h"
#include "voradacomm/ratings_statics.h"
#include "vnLib/CriticalSection.h"

namespace {

// A static object that calls the core module: built only when the core module was
// bound. Otherwise the module's entry point refuses the load, and nothing uses it.
template <class T>
class CBoundStatic {
 public:
  explicit CBoundStatic(bool bound) {
    if (bound) object_.emplace();
  }
  T& get() { return *object_; }

 private:
  std::optional<T> object_;
};

vnTal::CDelayLoader delayLoader;                                                       // row 2
CBoundStatic<vnTal::CSharedManagedLoader> sharedManagedLoader(delayLoader.IsBound());  // row 4
CBoundStatic<qt::CProductInfo> productInfo(delayLoader.IsBound());                     // row 5
CBoundStatic<vnLib::CCriticalSection> featureSettingsLock(delayLoader.IsBound());      // row 6
CRefPtr<CRatingsCache> processRatingsCache;                                            // row 8
CBoundStatic<vnLib::CCriticalSection> processRatingsCacheLock(delayLoader.IsBound());  // row 8
const lumpath::CategoryCodeSet annoyCategoryCodes = lumpath::MakeAnnoyCategoryCodes();  // row 8
const lumpath::CategoryCodeSet identityCategoryCodes = lumpath::MakeIdentityCategoryCodes();
const lumpath::CategoryCodeSet shoppingCategoryCodes = lumpath::MakeShoppingCategoryCodes();
const lumpath::CategoryCodeSet computerCategoryCodes = lumpath::MakeComputerCategoryCodes();
gfs::CTalCryptSha1 talCryptSha1;                                                       // row 9

}  // namespace

namespace vnTal {

bool ModuleStaticsReady() { return delayLoader.IsBound(); }

CSharedManagedLoader& SharedManagedLoader() { return sharedManagedLoader.get(); }

qt::CProductInfo& ProductInfo() { return productInfo.get(); }

vnLib::CCriticalSection& FeatureSettingsLock() { return featureSettingsLock.get(); }

}  // namespace vnTal

namespace lumpath {

CRefPtr<CRatingsCache>& ProcessRatingsCache() { return processRatingsCache; }

vnLib::CCriticalSection& ProcessRatingsCacheLock() { return processRatingsCacheLock.get(); }

CategoryCodeSets ProcessCategoryCodes() {
  return {&annoyCategoryCodes, &identityCategoryCodes, &shoppingCategoryCodes,
          &computerCategoryCodes};
}

}  // namespace lumpath

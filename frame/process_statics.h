// The frame's process-wide objects of the module's load table: row 4, the cached shared
// managed loader and its lock; row 5, the product information; row 6, the lock of the
// feature-settings singleton. In the module they are built at load, in table order, by
// module_statics.cpp; programs that use the frame's services outside the module (tests,
// tools) link standalone_statics.cpp instead, which builds each at its first use, once
// the core module is bound. Any thread may call.
#pragma once

namespace vnLib {
class CCriticalSection;
}  // namespace vnLib

namespace qt {
class CProductInfo;
}  // namespace qt

namespace vnTal {

class CSharedManagedLoader;

// Row 4: the cached shared managed loader.
CSharedManagedLoader& SharedManagedLoader();

// Row 5: the product-information object.
qt::CProductInfo& ProductInfo();

// Row 6: the lock of the CFeatureSettingsHelper singleton.
vnLib::CCriticalSection& FeatureSettingsLock();

}  // namespace vnTal

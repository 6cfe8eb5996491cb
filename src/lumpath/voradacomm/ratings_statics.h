// The ratings client's process-wide objects of the module's load table (row 8): the
// pointer to the process-wide ratings cache and its lock, and the four threat-category
// code sets. In the module they are static
// objects of module_statics.cpp; programs outside the module link
// ratings_standalone_statics.cpp, which builds them at first use once the core module is
// bound. Any thread may call; the pointer is read and changed only under the lock.
#pragma once

#include "frame/ref_ptr.h"
#include "voradacomm/threat_categories.h"

namespace vnLib {
class CCriticalSection;
}  // namespace vnLib

class CRatingsCache;

namespace lumpath {

// The process-wide ratings cache, or none.
CRefPtr<CRatingsCache>& ProcessRatingsCache();
// The lock of ProcessRatingsCache.
vnLib::CCriticalSection& ProcessRatingsCacheLock();
// The four threat-category code sets.
CategoryCodeSets ProcessCategoryCodes();

}  // namespace lumpath

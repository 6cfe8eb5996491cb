// The largest file the component reads: signature and guard files are held whole in
// memory and data files are hashed whole, so anything larger is refused before a byte of
// it is read. A setting of the build (VN_TRUST_FILE_SIZE_LIMIT).
#pragma once

#include <climits>
#include <cstdint>

namespace gfs {

constexpr uint64_t kFileSizeLimit = VN_TRUST_FILE_SIZE_LIMIT;
// The toolkit takes buffer lengths as int.
static_assert(kFileSizeLimit > 0 && kFileSizeLimit <= INT_MAX, "file size limit out of range");

}  // namespace gfs

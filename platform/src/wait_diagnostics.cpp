// WaitersOn: the open waits on an object, for tests that must signal after a wait began.
#include "winplat/wait_diagnostics.h"

#include "kernel_objects.h"
#include "winplat/lasterror.h"

namespace winplat {

int WaitersOn(HANDLE object) {
  const std::shared_ptr<internal::KernelObject> waited =
      internal::LookupHandleAs<internal::KernelObject>(object);
  if (!waited) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  internal::SegmentLock lock(waited->segment());
  if (!waited->Slot()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  return internal::CountWaiters(waited->segment(), waited->index());
}

}  // namespace winplat

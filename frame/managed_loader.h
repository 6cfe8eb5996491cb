// The managed component loaders: instead of loading a sibling module themselves they hand
// its full path, the object ID, the interface ID and the flags 3 (check the file's trust,
// keep the module loaded) to the framework's process-wide managed loader, which opens the
// module once and creates the object. Neither class holds a module; any thread may use
// them.
#pragma once

#include <cstdint>

#include "TalGuid.h"
#include "VnResult.h"
#include "vnLib/System.h"

class CTalInterfaceManagedLoader {
 public:
  // The flags every creation hands to the framework's managed loader.
  static constexpr uint32_t kCreateFlags = 3;

  virtual ~CTalInterfaceManagedLoader() = default;

  // The framework's managed loader, cached for the process; null while the framework
  // offers none.
  static vnLib::IManagedLoader* GetSharedLoader();

  // Object `objectId` answering `iid` of the module at `path` into *out, through
  // `loader`: the loader's result. What *out held before is released first.
  // VN_E_INVALIDARG for a null `out`, `loader` or `path`.
  template <class Interface>
  static VNRESULT CreateObject(Interface** out, vnLib::IManagedLoader* loader, const char16_t* path,
                               const _TALGUID& objectId, const _TALGUID& iid) {
    if (out == nullptr || loader == nullptr || path == nullptr) return VN_E_INVALIDARG;
    if (*out != nullptr) (*out)->Release();
    *out = nullptr;
    return loader->CreateObject(path, &objectId, &iid, kCreateFlags, reinterpret_cast<void**>(out));
  }
};

namespace vn {

// The managed loader whose modules the framework checks with its cached trust verifier
// (bit 0 of kCreateFlags) before it opens them.
class CTalInterfaceTrustedCacheMgdLoader : public CTalInterfaceManagedLoader {};

}  // namespace vn

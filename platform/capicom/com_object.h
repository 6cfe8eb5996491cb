// The object base of the server's COM objects: one interface besides IUnknown, a
// reference count that starts at one, and deletion at the last Release. Also the one
// place that makes them. AddRef and Release may be called from any thread.
#pragma once

#include <atomic>
#include <new>
#include <utility>

#include "winplat/com.h"
#include "winplat/guid.h"

namespace capicom {

template <typename Interface, const IID& kInterfaceId>
class ComObject : public Interface {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid != IID_IUnknown && iid != kInterfaceId) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<Interface*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return references_.fetch_add(1) + 1; }
  ULONG Release() override {
    const ULONG left = references_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> references_{1};
};

// Makes an Object and stores its interface iid in *out.
template <typename Object, typename... Args>
HRESULT MakeObject(REFIID iid, void** out, Args&&... args) {
  if (out == nullptr) return E_POINTER;
  Object* made = new (std::nothrow) Object(std::forward<Args>(args)...);
  if (made == nullptr) {
    *out = nullptr;
    return E_OUTOFMEMORY;
  }
  const HRESULT result = made->QueryInterface(iid, out);
  made->Release();
  return result;
}

}  // namespace capicom

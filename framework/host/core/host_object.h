// HostObject gives one of the host's objects its ITalBase part: a reference count that
// starts at one (the creator's) and deletes the object at zero, and a QueryInterface that
// answers IID_TalBase only. Any thread may call it.
#pragma once

#include <atomic>
#include <cstdint>

#include "ITalBase.h"

namespace vnhost {

template <class Interface>
class HostObject : public Interface {
 public:
  VNRESULT QueryInterface(const _TALGUID* iid, void** out) override {
    if (out == nullptr) return VN_E_INVALIDARG;
    *out = nullptr;
    if (iid == nullptr || !IsEqualTALGUID(*iid, IID_TalBase)) return VN_E_NOINTERFACE;
    ITalBase* self = this;
    *out = self;
    AddRef();
    return VN_OK;
  }
  int32_t AddRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t Release() override {
    const int32_t count = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) delete this;
    return count;
  }

  // The references held on the object now.
  int32_t References() const { return references_.load(); }

 protected:
  HostObject() = default;
  virtual ~HostObject() = default;

 private:
  std::atomic<int32_t> references_{1};
};

}  // namespace vnhost

#include "framework/host/core/host_owner.h"

#include <new>

namespace vnhost {

HostOwner* HostOwner::Create() { return new (std::nothrow) HostOwner; }

VNRESULT HostOwner::QueryInterface(const _TALGUID* iid, void** out) {
  if (out == nullptr) return VN_E_INVALIDARG;
  *out = nullptr;
  if (iid == nullptr || !IsEqualTALGUID(*iid, IID_TalBase)) return VN_E_NOINTERFACE;
  ITalBase* self = this;
  *out = self;
  AddRef();
  return VN_OK;
}

int32_t HostOwner::AddRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t HostOwner::Release() {
  const int32_t count = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) delete this;
  return count;
}

VNRESULT HostOwner::UnlockModule(HMODULE module) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = locks_.find(module);
  if (found != locks_.end() && --found->second == 0) locks_.erase(found);
  return VN_OK;
}

VNRESULT HostOwner::LockModule(HMODULE module) {
  std::lock_guard<std::mutex> hold(lock_);
  ++locks_[module];
  return VN_OK;
}

int32_t HostOwner::Locks(HMODULE module) const {
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = locks_.find(module);
  return found == locks_.end() ? 0 : found->second;
}

}  // namespace vnhost

#include "framework/host/core/host_owner.h"

#include <new>

namespace vnhost {

HostOwner* HostOwner::Create() { return new (std::nothrow) HostOwner; }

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

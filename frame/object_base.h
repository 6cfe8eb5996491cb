// The framework object base. ITalBaseImpl counts references through its policy, counts
// the object in the module's live-object count for as long as it exists, and may hold the
// host's owner object, whose module lock it gives back after the object is deleted.
// CTalObject joins the base to one framework interface and answers QueryInterface for
// IID_TalBase and the identifiers it is given. AddRef and Release may be called from any
// thread; the owner is set once, by the factory, before the object is handed out.
#pragma once

#include <atomic>
#include <cstdint>

#include "ITalBase.h"
#include "ITalOwner.h"
#include "frame/object_count.h"
#include "frame/ref_ptr.h"
#include "frame/this_module.h"

// Reference count changed with interlocked operations.
class CTalThreadSafeRefCount {
 public:
  // Adds one; returns the new count.
  int32_t Increment() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Subtracts one; returns the new count.
  int32_t Decrement() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

 private:
  std::atomic<int32_t> count_{0};
};

// The object base: the three slots every framework object's table begins with, the
// reference count, and the owner, which the owner operations of CTalOwnerSlots expose.
template <class RefCountPolicy>
class ITalBaseImpl {
 public:
  ITalBaseImpl(const ITalBaseImpl&) = delete;
  ITalBaseImpl& operator=(const ITalBaseImpl&) = delete;

  // Slot 0. Releases the owner and lowers the live-object count.
  virtual ~ITalBaseImpl() {
    owner_.Release();
    vnTal::DecrementObjectCount();
  }
  // Slot 1. Run by a factory after construction; a failure destroys the object.
  virtual VNRESULT PostConstruct() { return VN_OK; }
  // Slot 2. Run by the last Release before the object is deleted.
  virtual void PreDestroy() {}

 protected:
  ITalBaseImpl() { vnTal::IncrementObjectCount(); }

  // Adds one reference; returns the new count.
  int32_t AddRefObject() { return refCount_.Increment(); }
  // Subtracts one reference without destroying anything; returns the new count.
  int32_t DecrementRefCount() { return refCount_.Decrement(); }
  // Gives back one reference; at zero destroys the object and returns 0.
  int32_t ReleaseObject() {
    const int32_t count = DecrementRefCount();
    if (count != 0) return count;
    Destroy();
    return 0;
  }

  // The end of an object whose count reached zero: PreDestroy, deletion, then the
  // owner's module unlock (also for an owner stored without a lock) and its release.
  void Destroy() {
    PreDestroy();
    CRefPtr<ITalOwner> owner;
    owner.Assign(owner_.Get());
    delete this;
    if (owner) {
      owner->UnlockModule(vnTal::ThisModule());
      owner.Release();
    }
  }

  // The stored owner, without an added reference.
  ITalOwner* StoredOwner() { return owner_.Get(); }
  // Stores `owner` (or none) with a reference of its own; no module lock is taken.
  void StoreOwner(ITalOwner* owner) { owner_.Assign(owner); }
  // Takes the module lock of a non-null `owner` first; its failure is returned and the
  // previous owner stays. Then stores `owner`.
  VNRESULT LockAndStoreOwner(ITalOwner* owner) {
    if (owner != nullptr) {
      const VNRESULT locked = owner->LockModule(vnTal::ThisModule());
      if (locked < 0) return locked;
    }
    StoreOwner(owner);
    return VN_OK;
  }

 private:
  RefCountPolicy refCount_;
  CRefPtr<ITalOwner> owner_;
};

// The three owner operations, in the table after the slots of `Base` (an object base, or
// one that adds slots of its own to it).
template <class Base>
class CTalOwnerSlots : public Base {
 public:
  // The stored owner, without an added reference.
  virtual ITalOwner* GetOwner() { return this->StoredOwner(); }
  // Stores `owner` (or none) with a reference of its own; no module lock is taken.
  virtual VNRESULT SetOwner(ITalOwner* owner) {
    this->StoreOwner(owner);
    return VN_OK;
  }
  // Takes the module lock of a non-null `owner` first; its failure is returned and the
  // previous owner stays. Then stores `owner` as SetOwner does.
  virtual VNRESULT LockAndSetOwner(ITalOwner* owner) { return this->LockAndStoreOwner(owner); }

 protected:
  CTalOwnerSlots() = default;
};

// True when `id` equals one of kIds.
template <const _TALGUID&... kIds>
bool IsAnyTALGUID(const _TALGUID& id) {
  return (IsEqualTALGUID(id, kIds) || ...);
}

// A framework class that answers `Interface` (and IID_TalBase) on the object base.
template <class Interface, const _TALGUID&... kAnswered>
class CTalObject : public CTalOwnerSlots<ITalBaseImpl<CTalThreadSafeRefCount>>, public Interface {
 public:
  // Stores the Interface pointer with a reference for IID_TalBase and kAnswered;
  // otherwise null and VN_E_NOINTERFACE. A null `out` or `iid` is VN_E_INVALIDARG.
  VNRESULT QueryInterface(const _TALGUID* iid, void** out) override {
    if (out == nullptr) return VN_E_INVALIDARG;
    *out = nullptr;
    if (iid == nullptr) return VN_E_INVALIDARG;
    if (!IsAnyTALGUID<IID_TalBase, kAnswered...>(*iid)) return VN_E_NOINTERFACE;
    Interface* self = this;
    *out = self;
    AddRef();
    return VN_OK;
  }
  int32_t AddRef() override { return AddRefObject(); }
  int32_t Release() override { return ReleaseObject(); }

  // The owner operations, also where Interface declares them in its own table.
  ITalOwner* GetOwner() override { return StoredOwner(); }
  VNRESULT SetOwner(ITalOwner* owner) override {
    StoreOwner(owner);
    return VN_OK;
  }
  VNRESULT LockAndSetOwner(ITalOwner* owner) override { return LockAndStoreOwner(owner); }
};

// CScopedHandle is the owning record of one certificate-toolkit object: the object's
// release function, whether this record owns the object, and the object. An owned object
// is released when the record is destroyed or given another object; a borrowed one is
// left to its owner. A record is used by one thread at a time.
#pragma once

#include <utility>

namespace gfs {

template <typename T>
class CScopedHandle {
 public:
  using Deleter = void (*)(T*);

  // An empty record whose objects are released with deleter.
  explicit CScopedHandle(Deleter deleter) : deleter_(deleter) {}
  // A record of handle, owned unless owns is false.
  CScopedHandle(Deleter deleter, T* handle, bool owns = true)
      : deleter_(deleter), owns_(owns), handle_(handle) {}
  CScopedHandle(const CScopedHandle&) = delete;
  CScopedHandle& operator=(const CScopedHandle&) = delete;
  CScopedHandle(CScopedHandle&& other) noexcept
      : deleter_(other.deleter_), owns_(other.owns_), handle_(other.handle_) {
    other.handle_ = nullptr;
  }
  CScopedHandle& operator=(CScopedHandle&& other) noexcept {
    if (this != &other) {
      release();
      deleter_ = other.deleter_;
      owns_ = other.owns_;
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  ~CScopedHandle() { release(); }

  // Releases the current object, then holds handle (owned unless owns is false).
  void reset(T* handle = nullptr, bool owns = true) {
    release();
    handle_ = handle;
    owns_ = owns;
  }
  // The object, or null.
  T* get() const { return handle_; }
  // True when an object is held.
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  void release() {
    if (owns_ && handle_ != nullptr) deleter_(handle_);
    handle_ = nullptr;
  }

  Deleter deleter_;
  bool owns_ = true;
  T* handle_ = nullptr;
};

}  // namespace gfs

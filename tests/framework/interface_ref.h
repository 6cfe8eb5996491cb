// Holds one reference of a framework interface pointer for a test and releases it at the
// end of the scope; Out() hands the holder to an operation's out-pointer.
#pragma once

template <class T>
class InterfaceRef {
 public:
  InterfaceRef() = default;
  ~InterfaceRef() { Reset(); }
  InterfaceRef(const InterfaceRef&) = delete;
  InterfaceRef& operator=(const InterfaceRef&) = delete;

  // Releases what is held and offers the empty holder as T**.
  T** Out() {
    Reset();
    return &pointer_;
  }
  // The same as void** for QueryInterface and CreateInstance.
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  // Releases the held reference.
  void Reset() {
    if (pointer_ != nullptr) pointer_->Release();
    pointer_ = nullptr;
  }
  T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  T* pointer_ = nullptr;
};

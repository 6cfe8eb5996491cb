// Internals shared by the sources of libwinplat.so: errno translation, the process's
// handle table, the machine root's runtime folder, and process and thread identities.
// Not part of the public API. Everything here may be called from any thread.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <utility>

#include "winplat/types.h"

namespace winplat::internal {

// A process-wide object that is built on first use and never destroyed, so that code
// running during static destruction (other modules, detached threads) can still use it.
template <typename T>
class NoDestructor {
 public:
  template <typename... Args>
  explicit NoDestructor(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;

  T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }
  T* operator->() { return &get(); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

// An open file descriptor, closed when the object goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// ---- errors ----

// The Win32 error code that stands for an errno value.
DWORD Win32ErrorFromErrno(int error);

// errno as a Win32 error, telling a missing file (2) from a missing folder on its way
// (3) by looking at the path's parent.
DWORD Win32ErrorForPath(int error, const std::string& path);

// Sets the last error and returns FALSE, for the one-line failure paths of BOOL calls.
BOOL FailWith(DWORD error);

// ---- handles ----

// Anything a HANDLE can name. The table holds one reference per open handle; calls in
// progress borrow the object or hold their own reference, so closing a handle never
// frees an object still in use.
class HandleObject {
 public:
  virtual ~HandleObject() = default;
};

// Enters object into the table and returns its new handle.
HANDLE InsertHandle(std::shared_ptr<HandleObject> object);

// The object a handle names, or null.
std::shared_ptr<HandleObject> LookupHandle(HANDLE handle);

// object as a T when it is one, else null.
template <typename T>
T* HandleCast(HandleObject* object) {
  if (!object) return nullptr;
  // A handle nearly always names an object of exactly the type asked for: compare the
  // type first (a pointer compare), and cast dynamically only otherwise.
  const HandleObject& named = *object;
  return typeid(named) == typeid(T) ? static_cast<T*>(object) : dynamic_cast<T*>(object);
}

// The object a handle names when it is of type T, or null.
template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  std::shared_ptr<HandleObject> object = LookupHandle(handle);
  T* typed = HandleCast<T>(object.get());
  // The typed pointer shares the table's reference count without touching it again.
  return typed ? std::shared_ptr<T>(std::move(object), typed) : nullptr;
}

// The object a handle names, for the length of a call that does not sleep. Borrowing
// takes no lock and leaves the object's reference count alone; closing the handle
// meanwhile waits until the borrow ends. A call that must sleep first holds the object
// by a reference of its own (Hold), so that closing never waits on it.
class HandleBorrow {
 public:
  HandleBorrow() = default;
  ~HandleBorrow() { End(); }
  HandleBorrow(const HandleBorrow&) = delete;
  HandleBorrow& operator=(const HandleBorrow&) = delete;

  // Borrows the object of handle, once per borrow; null when the handle is not open.
  HandleObject* Borrow(HANDLE handle);
  // Holds the borrowed object by a reference of its own from now on.
  void Hold();

 private:
  friend std::shared_ptr<HandleObject> LookupHandle(HANDLE handle);

  // Holds the object by a reference taken under the table's lock, for a thread whose
  // slots are all in use. Out of line, so that the usual borrow stays short.
  [[gnu::noinline]] HandleObject* HoldInstead(HANDLE handle);
  // The borrowed object by a new reference.
  std::shared_ptr<HandleObject> Share() const;
  void End();

  std::atomic<const void*>* slot_ = nullptr;
  std::shared_ptr<HandleObject> held_;
};

// Removes a handle from the table; false when it was not open.
bool RemoveHandle(HANDLE handle);

// A second handle to the object of handle, or null (6) when it is not open. Lets a
// service keep an object alive after its caller closed the original handle.
HANDLE DuplicateLocalHandle(HANDLE handle);

// ---- machine root ----

// The runtime folder of the current machine root (created when missing), or empty.
std::filesystem::path RuntimeFolder();

// ---- identities ----

// A thread of a process. processStart (the process's start time in clock ticks since
// boot) tells a living process from a later one that reuses its id.
struct ThreadIdentity {
  int32_t pid;
  int32_t tid;
  uint64_t processStart;
};

inline bool operator==(const ThreadIdentity& a, const ThreadIdentity& b) {
  return a.pid == b.pid && a.tid == b.tid && a.processStart == b.processStart;
}

// The calling thread.
ThreadIdentity CurrentThread();

// True while the process runs (a zombie counts as ended).
bool ProcessAlive(int32_t pid, uint64_t processStart);

// True while the thread runs.
bool ThreadAlive(const ThreadIdentity& thread);

}  // namespace winplat::internal

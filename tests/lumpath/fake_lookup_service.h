// A ratings-server client that serves files from memory, for the worker's tests: each
// name answers its bytes (an empty text: an empty answer), other names fail as the HTTP
// client fails for a status other than 200. Every name asked for is recorded, in order.
// Needs the core module bound (buffer objects). Any thread.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "framework/host/core/host_object.h"
#include "voradacomm/lookup_interfaces.h"

namespace lumpath_test {

// The HTTP client's failure for a status other than 200.
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x8004016C);

class FakeLookupService final : public vnhost::HostObject<ILookupService> {
 public:
  static FakeLookupService* Create() { return new FakeLookupService(); }

  void Serve(const std::u16string& name, std::string bytes) {
    std::lock_guard<std::mutex> hold(lock_);
    files_[name] = std::move(bytes);
  }
  std::vector<std::u16string> Requests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
  }
  // Calls `observer` with each name asked for, before answering it.
  void SetObserver(std::function<void(const std::u16string& name)> observer) {
    std::lock_guard<std::mutex> hold(lock_);
    observer_ = std::move(observer);
  }
  std::u16string Server() const {
    std::lock_guard<std::mutex> hold(lock_);
    return server_;
  }

  HRESULT SetServer(const char16_t* server) override {
    std::lock_guard<std::mutex> hold(lock_);
    server_ = server;
    return S_OK;
  }
  HRESULT Lookup(ILookupRequest*, void*, bool) override { return E_NOTIMPL; }
  HRESULT LookupAsync(ILookupRequest*, ILookupCallback*, uint32_t*, void*) override {
    return E_NOTIMPL;
  }
  HRESULT Reserved6(void*) override { return E_NOTIMPL; }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT Download(const char16_t* name, vnLib::IBufferObject** buffer) override {
    std::lock_guard<std::mutex> hold(lock_);
    requests_.push_back(name);
    if (observer_) observer_(name);
    const auto file = files_.find(name);
    if (file == files_.end()) return kNotFound;
    if (file->second.empty()) return S_OK;
    vnLib::IBufferObject* made = vnLib::CreateBufferObject();
    if (made == nullptr || !made->SetSize(static_cast<uint32_t>(file->second.size()))) {
      if (made != nullptr) made->Release();
      return E_OUTOFMEMORY;
    }
    std::memcpy(made->GetByteBuffer()->GetBuffer(), file->second.data(), file->second.size());
    *buffer = made;
    return S_OK;
  }

 private:
  FakeLookupService() = default;

  mutable std::mutex lock_;
  std::map<std::u16string, std::string> files_;
  std::vector<std::u16string> requests_;
  std::u16string server_;
  std::function<void(const std::u16string& name)> observer_;
};

}  // namespace lumpath_test

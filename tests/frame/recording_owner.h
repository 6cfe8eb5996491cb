// A host owner object for tests: counts its references and records, in order, every
// call the module makes on it, with the module handle and a figure the test samples at
// each call (such as the live-object count). LockModule answers lockResult. Use from one
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ITalOwner.h"

namespace vntest {

class RecordingOwner : public ITalOwner {
 public:
  struct Call {
    std::string operation;  // "AddRef", "Release", "LockModule" or "UnlockModule"
    HMODULE module = nullptr;
    int32_t sample = 0;
  };

  explicit RecordingOwner(std::function<int32_t()> sampler = [] { return 0; })
      : sampler_(std::move(sampler)) {}

  VNRESULT QueryInterface(const _TALGUID*, void** out) override {
    if (out == nullptr) return VN_E_INVALIDARG;
    *out = nullptr;
    return VN_E_NOINTERFACE;
  }
  int32_t AddRef() override {
    Record("AddRef", nullptr);
    return ++references;
  }
  int32_t Release() override {
    Record("Release", nullptr);
    return --references;
  }
  VNRESULT UnlockModule(HMODULE module) override {
    Record("UnlockModule", module);
    return VN_OK;
  }
  VNRESULT LockModule(HMODULE module) override {
    Record("LockModule", module);
    return lockResult;
  }

  // The names of the calls, in order.
  std::vector<std::string> Operations() const {
    std::vector<std::string> names;
    for (const Call& call : calls) names.push_back(call.operation);
    return names;
  }

  int32_t references = 0;
  VNRESULT lockResult = VN_OK;
  std::vector<Call> calls;

 private:
  void Record(const char* operation, HMODULE module) {
    calls.push_back({operation, module, sampler_()});
  }

  std::function<int32_t()> sampler_;
};

}  // namespace vntest

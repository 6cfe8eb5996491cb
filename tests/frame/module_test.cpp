// The module as the host sees it: loaded from the build's module folder through the
// platform loader, reached only through its two exports.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "IServicePlugin.h"
#include "ITalFactory.h"
#include "IWorker.h"
#include "machine_root.h"
#include "recording_owner.h"
#include "winplat/lasterror.h"
#include "winplat/modules.h"

namespace {

using GetFactoryProc = VNRESULT (*)(const _TALGUID*, ITalFactory2**);
using GetObjectCountProc = int32_t (*)();

constexpr _TALGUID kPlugInId = {
    0xA3386E26, 0x46D7, 0x44ED, {0x91, 0x22, 0x4C, 0xA5, 0x73, 0x0E, 0x37, 0x10}};
constexpr _TALGUID kRatingsWorkerId = {
    0x1CA13F2A, 0x0FE8, 0x4C6D, {0x98, 0xB6, 0xF4, 0x79, 0x52, 0xAA, 0x53, 0x48}};
constexpr _TALGUID kDefsWorkerId = {
    0x076C977B, 0x61BB, 0x4940, {0xA0, 0x98, 0x87, 0x7D, 0xC2, 0x59, 0x43, 0x28}};
constexpr _TALGUID kObjectIds[] = {kPlugInId, kRatingsWorkerId, kDefsWorkerId};

// The plug-in's ID in the Windows byte layout.
TEST(ObjectIds, UseTheWindowsByteLayout) {
  const uint8_t kBytes[16] = {0x26, 0x6E, 0x38, 0xA3, 0xD7, 0x46, 0xED, 0x44,
                              0x91, 0x22, 0x4C, 0xA5, 0x73, 0x0E, 0x37, 0x10};
  EXPECT_EQ(std::memcmp(&kPlugInId, kBytes, sizeof(kBytes)), 0);
  EXPECT_TRUE(IsEqualTALGUID(kPlugInId, vnService::IID_ServicePlugin));
}

_TALGUID WithByteChanged(const _TALGUID& id, size_t index) {
  _TALGUID changed = id;
  reinterpret_cast<uint8_t*>(&changed)[index] ^= 0x01;
  return changed;
}

class ModuleTest : public vntest::MachineRootTest {
 protected:
  void SetUp() override {
    const std::filesystem::path path =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "qtSvcPlg.dll";
    module_ = LoadLibraryExA(path.c_str(), nullptr, 0);
    ASSERT_NE(module_, nullptr) << "error " << GetLastError();
    getFactory_ = reinterpret_cast<GetFactoryProc>(GetProcAddress(module_, "GetFactory"));
    getObjectCount_ =
        reinterpret_cast<GetObjectCountProc>(GetProcAddress(module_, "GetObjectCount"));
    ASSERT_NE(getFactory_, nullptr);
    ASSERT_NE(getObjectCount_, nullptr);
    startCount_ = getObjectCount_();
  }

  void TearDown() override {
    if (module_ == nullptr) return;
    EXPECT_EQ(getObjectCount_(), startCount_);
    FreeLibrary(module_);
  }

  ITalFactory2* Factory(const _TALGUID& objectId) {
    ITalFactory2* factory = nullptr;
    EXPECT_EQ(getFactory_(&objectId, &factory), VN_OK);
    return factory;
  }

  HMODULE module_ = nullptr;
  GetFactoryProc getFactory_ = nullptr;
  GetObjectCountProc getObjectCount_ = nullptr;
  int32_t startCount_ = 0;
};

// The module's dynamic symbol table holds its three entry points and nothing else: no
// template code of the standard library that another module could bind to.
TEST(ModuleExports, OnlyTheEntryPoints) {
  if (::access("/usr/bin/nm", X_OK) != 0) GTEST_SKIP() << "the nm command is not installed";
  const std::filesystem::path path =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "qtSvcPlg.dll";
  const std::string command =
      "/usr/bin/nm -D --defined-only --format=just-symbols '" + path.string() + "'";
  FILE* listing = ::popen(command.c_str(), "r");
  ASSERT_NE(listing, nullptr);
  std::vector<std::string> symbols;
  char line[4096];
  while (std::fgets(line, sizeof line, listing) != nullptr) {
    symbols.emplace_back(line, std::strcspn(line, "\n"));
  }
  ASSERT_EQ(::pclose(listing), 0);
  std::sort(symbols.begin(), symbols.end());
  EXPECT_EQ(symbols, (std::vector<std::string>{"DllEntryPoint", "GetFactory", "GetObjectCount"}));
}

TEST_F(ModuleTest, GetFactoryRefusesANullOutPointerAndAnyOneByteChange) {
  EXPECT_EQ(getFactory_(&kPlugInId, nullptr), VN_E_INVALIDARG);
  int target = 0;
  auto* const untouched = reinterpret_cast<ITalFactory2*>(&target);
  for (const _TALGUID& id : kObjectIds) {
    for (size_t index = 0; index < sizeof(_TALGUID); ++index) {
      const _TALGUID changed = WithByteChanged(id, index);
      ITalFactory2* factory = untouched;
      EXPECT_EQ(getFactory_(&changed, &factory), VN_E_INVALIDARG) << "byte " << index;
      EXPECT_EQ(factory, untouched);
    }
  }
  EXPECT_EQ(getObjectCount_(), startCount_);
}

TEST_F(ModuleTest, EachGetFactoryCallMakesANewCountedFactory) {
  for (const _TALGUID& id : kObjectIds) {
    ITalFactory2* first = Factory(id);
    ITalFactory2* second = Factory(id);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(getObjectCount_(), startCount_ + 2);
    EXPECT_EQ(first->Release(), 0);
    EXPECT_EQ(getObjectCount_(), startCount_ + 1);
    EXPECT_EQ(second->Release(), 0);
    EXPECT_EQ(getObjectCount_(), startCount_);
  }
}

TEST_F(ModuleTest, FactoriesAnswerTheThreeFactoryInterfacesWithOnePointer) {
  ITalFactory2* factory = Factory(kDefsWorkerId);
  for (const _TALGUID* iid : {&IID_TalBase, &IID_TalFactory, &IID_TalFactory2}) {
    void* answered = nullptr;
    EXPECT_EQ(factory->QueryInterface(iid, &answered), VN_OK);
    EXPECT_EQ(answered, factory);
    static_cast<ITalBase*>(answered)->Release();
  }
  const _TALGUID nearFactory2 = WithByteChanged(IID_TalFactory2, 15);
  for (const _TALGUID* iid : {&vnJobMgr::IID_Worker, &kPlugInId, &nearFactory2}) {
    void* answered = factory;
    EXPECT_EQ(factory->QueryInterface(iid, &answered), VN_E_NOINTERFACE);
    EXPECT_EQ(answered, nullptr);
  }
  EXPECT_EQ(factory->QueryInterface(&IID_TalBase, nullptr), VN_E_INVALIDARG);
  EXPECT_EQ(factory->Release(), 0);
}

TEST_F(ModuleTest, ObjectsAnswerTheirOwnInterfacesOnly) {
  struct Case {
    const _TALGUID& objectId;
    const _TALGUID& iid;
    VNRESULT expected;
  };
  const Case kCases[] = {
      {kPlugInId, vnService::IID_ServicePlugin, VN_OK},
      {kPlugInId, IID_TalBase, VN_OK},
      {kPlugInId, vnJobMgr::IID_Worker, VN_E_NOINTERFACE},
      {kRatingsWorkerId, vnJobMgr::IID_Worker, VN_OK},
      {kRatingsWorkerId, IID_TalBase, VN_OK},
      {kRatingsWorkerId, vnService::IID_ServicePlugin, VN_E_NOINTERFACE},
      {kDefsWorkerId, vnJobMgr::IID_Worker, VN_OK},
      {kDefsWorkerId, IID_TalFactory, VN_E_NOINTERFACE},
  };
  for (const Case& c : kCases) {
    ITalFactory2* factory = Factory(c.objectId);
    const int32_t before = getObjectCount_();
    void* object = factory;
    EXPECT_EQ(factory->CreateInstance(&c.iid, &object), c.expected);
    if (c.expected == VN_OK) {
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(getObjectCount_(), before + 1);
      EXPECT_EQ(static_cast<ITalBase*>(object)->Release(), 0);
    } else {
      EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(getObjectCount_(), before);
    factory->Release();
  }
}

TEST_F(ModuleTest, AnOwnerIsHeldWithoutALockAndUnlockedAfterTheObjectIsGone) {
  const std::pair<const _TALGUID*, const _TALGUID*> kObjects[] = {
      {&kPlugInId, &vnService::IID_ServicePlugin},
      {&kRatingsWorkerId, &vnJobMgr::IID_Worker},
      {&kDefsWorkerId, &vnJobMgr::IID_Worker},
  };
  for (const auto& [objectId, iid] : kObjects) {
    vntest::RecordingOwner owner([this] { return getObjectCount_(); });
    ITalFactory2* factory = Factory(*objectId);
    void* object = nullptr;
    ASSERT_EQ(factory->CreateInstanceWithOwner(iid, &object, &owner), VN_OK);
    factory->Release();
    EXPECT_EQ(owner.references, 1);
    EXPECT_EQ(owner.Operations(), std::vector<std::string>{"AddRef"});
    const int32_t withObject = getObjectCount_();

    EXPECT_EQ(static_cast<ITalBase*>(object)->Release(), 0);

    const std::vector<std::string> operations = owner.Operations();
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "LockModule"), 0);
    ASSERT_GE(operations.size(), 2u);
    // The unlock comes once the object is destroyed, and the owner's release last.
    const vntest::RecordingOwner::Call& unlock = owner.calls[operations.size() - 2];
    EXPECT_EQ(unlock.operation, "UnlockModule");
    EXPECT_EQ(unlock.module, module_);
    EXPECT_EQ(unlock.sample, withObject - 1);
    EXPECT_EQ(operations.back(), "Release");
    EXPECT_EQ(owner.references, 0);
  }
}

TEST_F(ModuleTest, ThreadsCreatingQueryingAndReleasingEveryObjectAtOnceLeaveNothingBehind) {
  constexpr int kThreads = 16;
  constexpr int kRounds = 100;
  const std::pair<const _TALGUID*, const _TALGUID*> kObjects[] = {
      {&kPlugInId, &vnService::IID_ServicePlugin},
      {&kRatingsWorkerId, &vnJobMgr::IID_Worker},
      {&kDefsWorkerId, &vnJobMgr::IID_Worker},
  };
  std::atomic<int> failures{0};
  auto work = [&] {
    for (int round = 0; round < kRounds; ++round) {
      for (const auto& [objectId, iid] : kObjects) {
        ITalFactory2* factory = nullptr;
        void* object = nullptr;
        void* base = nullptr;
        if (getFactory_(objectId, &factory) != VN_OK ||
            factory->CreateInstance(iid, &object) != VN_OK ||
            static_cast<ITalBase*>(object)->QueryInterface(&IID_TalBase, &base) != VN_OK ||
            base != object) {
          ++failures;
        }
        if (base) static_cast<ITalBase*>(base)->Release();
        if (object) static_cast<ITalBase*>(object)->Release();
        if (factory) factory->Release();
      }
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(work);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(getObjectCount_(), startCount_);
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/factory.h"
#include "frame/object_base.h"
#include "frame/object_count.h"
#include "frame/ref_ptr.h"
#include "recording_owner.h"

namespace {

class ITestThing : public ITalBase {
 public:
  virtual int32_t Value() = 0;

 protected:
  ~ITestThing() = default;
};

// {5A0D3C71-2B9E-4F18-8C46-D1E27B90A355}
constexpr _TALGUID IID_TestThing = {
    0x5A0D3C71, 0x2B9E, 0x4F18, {0x8C, 0x46, 0xD1, 0xE2, 0x7B, 0x90, 0xA3, 0x55}};

// What the test objects report about themselves.
struct Observations {
  VNRESULT postConstructResult = VN_OK;
  int preDestroyCalls = 0;
  int destroyed = 0;
};
Observations observations;

class CTestThing : public CTalObject<ITestThing, IID_TestThing> {
 public:
  ~CTestThing() override { ++observations.destroyed; }
  VNRESULT PostConstruct() override { return observations.postConstructResult; }
  void PreDestroy() override { ++observations.preDestroyCalls; }
  int32_t Value() override { return 7; }
};

class ObjectBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    observations = Observations();
    startCount_ = vnTal::ObjectCount();
    factory_.Assign(new CTalFactoryImpl<CTestThing>);
  }
  void TearDown() override {
    factory_.Release();
    EXPECT_EQ(vnTal::ObjectCount(), startCount_);
  }

  ITestThing* Create(ITalOwner* owner = nullptr) {
    void* thing = nullptr;
    EXPECT_EQ(factory_->CreateInstanceWithOwner(&IID_TestThing, &thing, owner), VN_OK);
    return static_cast<ITestThing*>(thing);
  }

  CRefPtr<ITalFactory2> factory_;
  int32_t startCount_ = 0;
};

TEST_F(ObjectBaseTest, LastReleaseRunsPreDestroyOnceThenDeletes) {
  ITestThing* thing = Create();
  ASSERT_NE(thing, nullptr);
  EXPECT_EQ(vnTal::ObjectCount(), startCount_ + 2);  // the factory and the object
  EXPECT_EQ(thing->AddRef(), 2);
  EXPECT_EQ(thing->Release(), 1);
  EXPECT_EQ(observations.preDestroyCalls, 0);

  EXPECT_EQ(thing->Release(), 0);
  EXPECT_EQ(observations.preDestroyCalls, 1);
  EXPECT_EQ(observations.destroyed, 1);
  EXPECT_EQ(vnTal::ObjectCount(), startCount_ + 1);
}

TEST_F(ObjectBaseTest, FailedPostConstructDeletesTheObjectAndLeavesTheOwner) {
  observations.postConstructResult = VN_E_FAIL;
  vntest::RecordingOwner owner;
  void* thing = &owner;
  EXPECT_EQ(factory_->CreateInstanceWithOwner(&IID_TestThing, &thing, &owner), VN_E_FAIL);
  EXPECT_EQ(thing, nullptr);
  EXPECT_EQ(observations.destroyed, 1);
  EXPECT_EQ(observations.preDestroyCalls, 0);  // deleted at once, not released
  EXPECT_TRUE(owner.calls.empty());
  EXPECT_EQ(vnTal::ObjectCount(), startCount_ + 1);
}

TEST_F(ObjectBaseTest, NullArgumentsAndUnansweredInterfaces) {
  void* thing = &observations;
  EXPECT_EQ(factory_->CreateInstance(&IID_TestThing, nullptr), VN_E_INVALIDARG);
  EXPECT_EQ(factory_->CreateInstance(nullptr, &thing), VN_E_INVALIDARG);
  EXPECT_EQ(thing, nullptr);
  thing = &observations;
  EXPECT_EQ(factory_->CreateInstance(&IID_TalFactory, &thing), VN_E_NOINTERFACE);
  EXPECT_EQ(thing, nullptr);
  EXPECT_EQ(observations.destroyed, 2);  // each object made was deleted again

  ITestThing* made = Create();
  EXPECT_EQ(made->QueryInterface(&IID_TestThing, nullptr), VN_E_INVALIDARG);
  made->Release();
}

TEST_F(ObjectBaseTest, LockAndSetOwnerStoresOnlyALockedOwner) {
  ITestThing* thing = Create();
  auto* base = static_cast<CTestThing*>(thing);
  vntest::RecordingOwner first;
  vntest::RecordingOwner refusing;
  refusing.lockResult = VN_E_ACCESSDENIED;

  EXPECT_EQ(base->LockAndSetOwner(&first), VN_OK);
  EXPECT_EQ(first.Operations(), (std::vector<std::string>{"LockModule", "AddRef"}));
  EXPECT_EQ(first.calls[0].module, vnTal::ThisModule());

  EXPECT_EQ(base->LockAndSetOwner(&refusing), VN_E_ACCESSDENIED);
  EXPECT_EQ(base->GetOwner(), &first);
  EXPECT_EQ(refusing.references, 0);

  // Clearing the owner gives back only its reference; its lock is not returned.
  EXPECT_EQ(base->LockAndSetOwner(nullptr), VN_OK);
  EXPECT_EQ(base->GetOwner(), nullptr);
  EXPECT_EQ(first.Operations(), (std::vector<std::string>{"LockModule", "AddRef", "Release"}));
  EXPECT_EQ(first.references, 0);

  thing->Release();
  EXPECT_EQ(first.calls.size(), 3u);
}

TEST(RefPtr, AssignKeepsExactlyOneReference) {
  vntest::RecordingOwner a;
  vntest::RecordingOwner b;
  {
    CRefPtr<ITalOwner> holder;
    EXPECT_EQ(holder.Assign(&a), &a);
    EXPECT_EQ(holder.Assign(&a), &a);  // the same pointer: no change
    EXPECT_EQ(a.references, 1);
    EXPECT_EQ(holder.Assign(&b), &b);
    EXPECT_EQ(a.references, 0);
    EXPECT_EQ(b.references, 1);
    EXPECT_EQ(holder.Assign(nullptr), nullptr);
    EXPECT_EQ(b.references, 0);
    holder.Assign(&a);
  }
  EXPECT_EQ(a.references, 0);  // released when the holder went
}

}  // namespace

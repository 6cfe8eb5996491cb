#include <gtest/gtest.h>

#include "frame/feature_settings_helper.h"
#include "frame/object_count.h"
#include "frame/singleton_base.h"
#include "slot_probe.h"
#include "vnLib/CoreApi.h"

namespace {

class CTestSingleton : public ITalBaseSingletonImpl<CTestSingleton> {
 public:
  ~CTestSingleton() override { ++destroyed; }

  static vnLib::CCriticalSection& SingletonLock() {
    static vnLib::CCriticalSection lock;
    return lock;
  }
  void TraceInstanceCleared() { ++cleared; }

  // The instance with one reference for the caller, made when there is none.
  static CTestSingleton* GetInstance() {
    vnLib::CScopedLock hold(SingletonLock());
    if (instance_ == nullptr) instance_ = new CTestSingleton;
    instance_->AddRef();
    return instance_;
  }
  static CTestSingleton* Current() { return instance_; }

  static inline int cleared = 0;
  static inline int destroyed = 0;
};

class SingletonTest : public ::testing::Test {
 protected:
  // The lock is the core module's.
  static void SetUpTestSuite() { ASSERT_NE(vnLib::LoadCoreModule(), nullptr); }
};

TEST_F(SingletonTest, LastReleaseClearsTheInstanceAndDestroysIt) {
  CTestSingleton::cleared = 0;
  CTestSingleton::destroyed = 0;
  const int32_t start = vnTal::ObjectCount();
  CTestSingleton* first = CTestSingleton::GetInstance();
  CTestSingleton* second = CTestSingleton::GetInstance();
  EXPECT_EQ(first, second);
  EXPECT_EQ(vnTal::ObjectCount(), start + 1);

  void* answered = first;
  EXPECT_EQ(first->QueryInterface(&IID_TalBase, &answered), VN_E_NOINTERFACE);
  EXPECT_EQ(answered, nullptr);
  EXPECT_EQ(first->QueryInterface(&IID_TalBase, nullptr), VN_E_INVALIDARG);

  EXPECT_EQ(second->Release(), 1);
  EXPECT_EQ(CTestSingleton::Current(), first);
  EXPECT_EQ(CTestSingleton::cleared, 0);

  EXPECT_EQ(first->Release(), 0);
  EXPECT_EQ(CTestSingleton::Current(), nullptr);
  EXPECT_EQ(CTestSingleton::cleared, 1);
  EXPECT_EQ(CTestSingleton::destroyed, 1);
  EXPECT_EQ(vnTal::ObjectCount(), start);

  // A later lookup makes a new instance.
  CTestSingleton::GetInstance()->Release();
  EXPECT_EQ(CTestSingleton::destroyed, 2);
}

// One table: the object base's three slots, the three ITalBase slots, then the owner
// operations.
TEST(SingletonSlots, ObjectBaseThenTalBaseThenOwner) {
  using Base = ITalBaseImpl<CTalPlainRefCount>;
  using vntest::SlotOf;
  EXPECT_EQ(SlotOf(&Base::PostConstruct), 1u);
  EXPECT_EQ(SlotOf(&Base::PreDestroy), 2u);
  EXPECT_EQ(SlotOf(&CFeatureSettingsHelper::QueryInterface), 3u);
  EXPECT_EQ(SlotOf(&CFeatureSettingsHelper::AddRef), 4u);
  EXPECT_EQ(SlotOf(&CFeatureSettingsHelper::Release), 5u);
  EXPECT_EQ(SlotOf(&CFeatureSettingsHelper::GetOwner), 6u);
  EXPECT_EQ(SlotOf(&CFeatureSettingsHelper::SetOwner), 7u);
  EXPECT_EQ(SlotOf(&CFeatureSettingsHelper::LockAndSetOwner), 8u);
}

}  // namespace

// The ratings cache: its size limit, the paced purge under a test clock, the clock going
// back, record expiry, group names and the process-wide cache behind the holders.
#include "voradacomm/ratings_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "framework_fixture.h"
#include "voradacomm/ratings_clock.h"

namespace {

int64_t testNow = 1'700'000'000;
int64_t TestClock() { return testNow; }

class RatingsCacheTest : public vntest::CoreBoundTest {
 protected:
  void SetUp() override {
    vntest::CoreBoundTest::SetUp();
    lumpath::SetClock(&TestClock);
    ASSERT_EQ(CRatingsCache::Create(&cache_), S_OK);
  }
  void TearDown() override {
    CRatingsCacheHolder().Set(nullptr);
    lumpath::SetClock(nullptr);
  }

  // Inserts a new record of `siteId` that expires `seconds` from now (0: never cached).
  HRESULT Insert(const std::u16string& siteId, uint32_t seconds = 0) {
    CRefPtr<SiteRecord> record;
    EXPECT_TRUE(SiteRecord::Create(&record));
    record->siteId = siteId;
    SetCacheExpiry(record.Get(), seconds);
    return cache_->Insert(record.Get());
  }

  CRefPtr<CRatingsCache> cache_;
};

TEST_F(RatingsCacheTest, HoldsAtMost2001RecordsKeyedBySiteIdCaseSensitively) {
  EXPECT_EQ(cache_->Insert(nullptr), E_INVALIDARG);
  EXPECT_EQ(Insert(u""), E_INVALIDARG);
  EXPECT_EQ(Insert(u"Site"), S_OK);
  EXPECT_EQ(Insert(u"site"), S_OK);
  EXPECT_EQ(Insert(u"site"), S_OK);  // replaces
  EXPECT_EQ(cache_->Count(), 2u);
  for (int i = 2; i < 2001; ++i) ASSERT_EQ(Insert(u"id" + winplat::Utf8ToWide(std::to_string(i))), S_OK);
  EXPECT_EQ(cache_->Count(), 2001u);
  EXPECT_EQ(Insert(u"one too many"), S_FALSE);
  EXPECT_EQ(Insert(u"site"), S_FALSE);  // even for a stored id
  EXPECT_EQ(cache_->Count(), 2001u);
}

TEST_F(RatingsCacheTest, PurgesRunAtMostEvery600SecondsAndDropExpiredRecords) {
  const int64_t created = testNow;
  ASSERT_EQ(Insert(u"soon", 60), S_OK);
  ASSERT_EQ(Insert(u"mid", 700), S_OK);
  ASSERT_EQ(Insert(u"later", 1200), S_OK);
  ASSERT_EQ(Insert(u"never"), S_OK);  // expiry 0 counts as expired
  for (const int64_t elapsed : {0, 59, 60, 300, 599}) {
    testNow = created + elapsed;
    cache_->Purge();
    EXPECT_EQ(cache_->Count(), 4u) << elapsed;
  }
  testNow = created + 600;
  cache_->Purge();
  EXPECT_EQ(cache_->Count(), 2u);  // "mid" and "later" stay
  testNow = created + 800;  // "mid" expired, but the last purge ran at +600
  cache_->Purge();
  EXPECT_EQ(cache_->Count(), 2u);
  testNow = created + 700;  // back, but not before the epoch: nothing but a delay
  cache_->Purge();
  EXPECT_EQ(cache_->Count(), 2u);
  testNow = created + 1200;
  cache_->Purge();
  EXPECT_EQ(cache_->Count(), 0u);
}

TEST_F(RatingsCacheTest, AClockSetBackBeforeTheEpochClearsAtTheNextPurge) {
  const int64_t created = testNow;
  ASSERT_EQ(Insert(u"a", 5000), S_OK);
  testNow = created - 1;
  cache_->Purge();
  EXPECT_EQ(cache_->Count(), 0u);
  // The epoch moved back with the clock, and so did the pacing.
  ASSERT_EQ(Insert(u"b", 5000), S_OK);
  testNow = created + 598;
  cache_->Purge();
  EXPECT_EQ(cache_->Count(), 1u);
}

TEST_F(RatingsCacheTest, ExpiryAndGroupNames) {
  CRefPtr<SiteRecord> record;
  ASSERT_TRUE(SiteRecord::Create(&record));
  record->expiry = 5;
  EXPECT_FALSE(SetCacheExpiry(record.Get(), 0));
  EXPECT_EQ(record->expiry, 0);
  EXPECT_TRUE(SetCacheExpiry(record.Get(), 60));
  EXPECT_EQ(record->expiry, testNow + 60);

  winplat::Bstr annoy(SysAllocString(u"annoy"));
  EXPECT_TRUE(IsGroupName(annoy.get(), u"annoy"));
  EXPECT_FALSE(IsGroupName(annoy.get(), u"Annoy"));
  EXPECT_FALSE(IsGroupName(annoy.get(), u"annoyance"));
}

TEST_F(RatingsCacheTest, HoldersShareTheProcessWideCache) {
  EXPECT_EQ(CRatingsCacheHolder().Get(), nullptr);
  CRatingsCacheHolder first;
  EXPECT_TRUE(first.Set(cache_.Get()));
  EXPECT_EQ(first.Get(), cache_.Get());
  EXPECT_EQ(CRatingsCacheHolder().Get(), cache_.Get());
  EXPECT_TRUE(CRatingsCacheHolder().Set(cache_.Get()));  // already process-wide
  EXPECT_EQ(CRatingsCacheHolder().Get(), cache_.Get());

  // Replacing the process-wide cache leaves the holder's reference alive.
  CRefPtr<CRatingsCache> second;
  ASSERT_EQ(CRatingsCache::Create(&second), S_OK);
  ASSERT_EQ(Insert(u"kept", 60), S_OK);
  CRatingsCacheHolder().Set(second.Get());
  cache_.Release();
  EXPECT_EQ(first.Get()->Count(), 1u);
  EXPECT_EQ(CRatingsCacheHolder().Get(), second.Get());

  void* answered = &answered;
  EXPECT_EQ(second->QueryInterface(&IID_TalBase, &answered), VN_E_NOINTERFACE);
  EXPECT_EQ(answered, nullptr);
  EXPECT_EQ(second->QueryInterface(&IID_TalBase, nullptr), VN_E_INVALIDARG);
}

}  // namespace

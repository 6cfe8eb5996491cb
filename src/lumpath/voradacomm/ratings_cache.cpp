/*
 * Keeps records in a map under lock_, while the process-wide pointer to the cache has a lock of
 * its own. SetCacheExpiry stamps a record before the parser inserts it; Insert does not look at
 * the expiry, so expired records stay until a Purge walks the map. A holder takes its reference
 * under the process-wide lock and then uses the cache without that lock.
 */
#include "voradacomm/ratings_cache.h"

#include <new>

#include "frame/exception_report.h"
#include "frame/trace.h"
#include "voradacomm/ratings_clock.h"
#include "voradacomm/ratings_statics.h"

// {1D7E5B94-3C0A-4F62-A8B1-6E29C4D0F735}
VN_TRACE_UNIT(0x1D7E5B94, 0x3C0A, 0x4F62, 0xA8, 0xB1, 0x6E, 0x29, 0xC4, 0xD0, 0xF7, 0x35)

namespace {

constexpr char16_t kSourceFile[] = u"..\\..\\src\\lumpath\\voradacomm\\RatingsCache.cpp";
constexpr uint32_t kInsertLine = 96;

}  // namespace

// lastPurge_ is declared before epoch_ and so is initialised first; swapping the two members would
// make epoch_ copy an unset value.
CRatingsCache::CRatingsCache() : lastPurge_(lumpath::Now()), epoch_(lastPurge_) {}

HRESULT CRatingsCache::Create(CRefPtr<CRatingsCache>* out) {
  CRatingsCache* cache = new (std::nothrow) CRatingsCache;
  out->Assign(cache);
  return cache != nullptr ? S_OK : E_OUTOFMEMORY;
}

VNRESULT CRatingsCache::QueryInterface(const _TALGUID*, void** out) {
  if (out == nullptr) return VN_E_INVALIDARG;
  *out = nullptr;
  return VN_E_NOINTERFACE;
}

HRESULT CRatingsCache::Insert(SiteRecord* record) {
  if (record == nullptr || record->siteId.empty()) return E_INVALIDARG;
  vnLib::CScopedLock hold(lock_);
  // With 2000 records stored one more is accepted; with 2001 none is, not even a new record for a
  // stored site id.
  if (records_.size() > kFullAbove) return S_FALSE;
  return GuardAllocation(kSourceFile, kInsertLine, [&] {
    records_[record->siteId].Assign(record);
    return S_OK;
  });
}

void CRatingsCache::Purge() {
  vnLib::CScopedLock hold(lock_);
  const int64_t now = lumpath::Now();
  // The stored expiries came from a later clock: after a step from 5000 back to 4000, a record due
  // at 5300 would stay 1300 seconds instead of 300.
  if (now < epoch_) {
    VN_TRACE_INFO(10, static_cast<uint32_t>(records_.size()));
    records_.clear();
    epoch_ = lastPurge_ = now;
    return;
  }
  if (now < lastPurge_ + kPurgeInterval) return;
  lastPurge_ = now;
  for (auto entry = records_.begin(); entry != records_.end();) {
    if (!entry->second || entry->second->expiry <= now) {
      entry = records_.erase(entry);
    } else {
      ++entry;
    }
  }
}

void CRatingsCache::Clear() {
  vnLib::CScopedLock hold(lock_);
  records_.clear();
}

size_t CRatingsCache::Count() {
  vnLib::CScopedLock hold(lock_);
  return records_.size();
}

CRatingsCacheHolder::CRatingsCacheHolder() {
  vnLib::CScopedLock hold(lumpath::ProcessRatingsCacheLock());
  cache_.Assign(lumpath::ProcessRatingsCache().Get());
}

bool CRatingsCacheHolder::Set(CRatingsCache* cache) {
  // References given up here go after the lock, so a cache is never destroyed under it.
  CRefPtr<CRatingsCache> previousProcess;
  CRefPtr<CRatingsCache> previousHeld;
  // Locals are destroyed in reverse order, so this lock has to stay declared after the two
  // references above.
  vnLib::CScopedLock hold(lumpath::ProcessRatingsCacheLock());
  CRefPtr<CRatingsCache>& process = lumpath::ProcessRatingsCache();
  if (process.Get() != cache) {
    previousProcess.Assign(process.Get());
    process.Assign(cache);
  }
  previousHeld.Assign(cache_.Get());
  cache_.Assign(process.Get());
  return true;
}

bool SetCacheExpiry(SiteRecord* record, uint32_t seconds) {
  record->expiry = 0;
  if (seconds != 0) record->expiry = lumpath::Now() + seconds;
  return record->expiry != 0;
}

bool IsGroupName(BSTR group, const char16_t* name) {
  winplat::Bstr copy(SysAllocString(name));
  return VarBstrCmp(group, copy.get(), LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

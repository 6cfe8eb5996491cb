// CRatingsCache keeps the site records the ratings server allowed to be cached, keyed by
// site id (ordinal, case-sensitive), until they expire: at most 2001 records, expired ones
// dropped at most once per 600 seconds, everything dropped when the clock went back before
// the cache's epoch. Nothing reads records back; lookups always ask the server. Any thread
// may insert and purge; the cache locks its own state.
//
// CRatingsCacheHolder holds a reference to the process-wide cache (ratings_statics.h) as
// it was when the holder was made, or when it last changed it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "frame/object_base.h"
#include "frame/ref_ptr.h"
#include "voradacomm/site_record.h"
#include "vnLib/CriticalSection.h"
#include "winplat/automation.h"
#include "winplat/types.h"

class CRatingsCache final : public ITalBaseImpl<CTalThreadSafeRefCount>, public ITalBase {
 public:
  // Records beyond this many are refused: one more than it is the real maximum.
  static constexpr size_t kFullAbove = 2000;
  // Seconds between two purges that walk the records.
  static constexpr int64_t kPurgeInterval = 600;

  // A new, empty cache with one reference into *out: S_OK, or E_OUTOFMEMORY (*out empty).
  static HRESULT Create(CRefPtr<CRatingsCache>* out);

  // Answers nothing: VN_E_INVALIDARG for a null `out`, otherwise null and VN_E_NOINTERFACE.
  VNRESULT QueryInterface(const _TALGUID* iid, void** out) override;
  int32_t AddRef() override { return AddRefObject(); }
  int32_t Release() override { return ReleaseObject(); }
  // Clears the records before the cache is deleted.
  void PreDestroy() override { Clear(); }

  // Stores `record` under its site id, replacing an older one: S_OK; S_FALSE when more
  // than kFullAbove records are stored (nothing changes); E_INVALIDARG for a null record
  // or an empty site id; E_OUTOFMEMORY.
  HRESULT Insert(SiteRecord* record);
  // Drops the expired records (expiry <= now) when kPurgeInterval has passed since the
  // last purge that ran; drops all when the clock is before the epoch.
  void Purge();
  // Drops every record.
  void Clear();
  // The number of records held.
  size_t Count();

 private:
  CRatingsCache();

  std::map<std::u16string, CRefPtr<SiteRecord>> records_;
  int64_t lastPurge_;  // seconds since 1970: creation or the last purge that ran
  int64_t epoch_;      // seconds since 1970: creation or the last full clear
  vnLib::CCriticalSection lock_;
};

class CRatingsCacheHolder {
 public:
  // Takes a reference to the process-wide cache, if there is one.
  CRatingsCacheHolder();
  virtual ~CRatingsCacheHolder() = default;
  CRatingsCacheHolder(const CRatingsCacheHolder&) = delete;
  CRatingsCacheHolder& operator=(const CRatingsCacheHolder&) = delete;

  // Makes `cache` (or none) the process-wide cache unless it is already, then holds the
  // process-wide cache. Always true.
  bool Set(CRatingsCache* cache);
  // The cache held, or null.
  CRatingsCache* Get() const { return cache_.Get(); }

 private:
  CRefPtr<CRatingsCache> cache_;
};

// Sets the record's expiry to now + `seconds`, or 0 for 0 seconds; true when not 0.
bool SetCacheExpiry(SiteRecord* record, uint32_t seconds);

// True when `group` equals `name` by VarBstrCmp under the user's default locale.
bool IsGroupName(BSTR group, const char16_t* name);

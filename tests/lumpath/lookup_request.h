// A caller's lookup request for tests: site records made from URLs (an empty URL gives a
// record that is not sent, a null entry none at all), and a referrer. Results of the
// reads can be switched to failures. One thread at a time.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "frame/object_base.h"
#include "frame/ref_ptr.h"
#include "voradacomm/lookup_interfaces.h"

namespace vntest {

class TestLookupRequest : public CTalObject<ILookupRequest> {
 public:
  // A new request with one record per URL into *out.
  static void Create(const std::vector<std::u16string>& urls, CRefPtr<TestLookupRequest>* out) {
    TestLookupRequest* request = new (std::nothrow) TestLookupRequest;
    out->Assign(request);
    ASSERT_NE(request, nullptr);
    for (const std::u16string& url : urls) {
      CRefPtr<SiteRecord> record;
      ASSERT_TRUE(SiteRecord::Create(&record));
      record->requestedUrl = url;
      record->AddRef();  // the request's own reference, given back in the destructor
      request->records_.push_back(record.Get());
    }
  }
  ~TestLookupRequest() override {
    for (SiteRecord* record : records_) {
      if (record != nullptr) record->Release();
    }
  }

  const std::vector<SiteRecord*>& GetRecords() override { return records_; }
  HRESULT GetReferrer(BSTR* referrer) override {
    if (FAILED(referrerResult)) return referrerResult;
    *referrer = SysAllocString(referrer_.c_str());
    return S_OK;
  }
  HRESULT GetUrl(uint32_t index, BSTR* url) override {
    if (index >= records_.size() || records_[index] == nullptr) return E_INVALIDARG;
    *url = SysAllocString(records_[index]->requestedUrl.c_str());
    return S_OK;
  }

  SiteRecord& Record(size_t index) { return *records_[index]; }
  // Drops record `index`, leaving a null entry.
  void DropRecord(size_t index) {
    records_[index]->Release();
    records_[index] = nullptr;
  }
  void SetReferrer(std::u16string referrer) { referrer_ = std::move(referrer); }

  HRESULT referrerResult = S_OK;

 private:
  TestLookupRequest() = default;

  std::vector<SiteRecord*> records_;
  std::u16string referrer_;
};

}  // namespace vntest

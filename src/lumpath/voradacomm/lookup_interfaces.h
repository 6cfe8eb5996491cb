// The interfaces of the ratings lookup service: ILookupService, which the module offers;
// ILookupRequest, the caller's request (the URLs to look up and the site records that
// receive the answer); and ILookupCallback, told when an asynchronous lookup has ended.
// Slots the service does not use keep their places. Thread safety is each object's own;
// the service may be called from any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "ITalBase.h"
#include "vnLib/Values.h"
#include "voradacomm/site_record.h"
#include "winplat/automation.h"
#include "winplat/types.h"

// {04C9A7E6-8B2F-44DF-A575-F3B9349FE168}
inline constexpr _TALGUID IID_LookupService = {
    0x04C9A7E6, 0x8B2F, 0x44DF, {0xA5, 0x75, 0xF3, 0xB9, 0x34, 0x9F, 0xE1, 0x68}};

class ILookupRequest : public ITalBase {
 public:
  // Slot 3. The site records, one per URL asked about, in order; an entry may be null.
  // The request keeps a reference to each.
  virtual const std::vector<SiteRecord*>& GetRecords() = 0;
  virtual HRESULT ReservedSlot4() { return E_NOTIMPL; }
  // Slot 5. The page the URLs were found on (may be empty), a new BSTR for the caller.
  virtual HRESULT GetReferrer(BSTR* referrer) = 0;
  virtual HRESULT ReservedSlot6() { return E_NOTIMPL; }
  virtual HRESULT ReservedSlot7() { return E_NOTIMPL; }
  // Slot 8. The URL of record `index`, a new BSTR for the caller.
  virtual HRESULT GetUrl(uint32_t index, BSTR* url) = 0;

 protected:
  ~ILookupRequest() = default;
};

class ILookupCallback : public ITalBase {
 public:
  // Slot 3. An asynchronous lookup of `request` with the id `requestId` ended with `result`.
  virtual void OnLookupComplete(ILookupRequest* request, uint32_t requestId, HRESULT result) = 0;

 protected:
  ~ILookupCallback() = default;
};

class ILookupService : public ITalBase {
 public:
  // Slot 3. The server text: a host, optionally ":" and a port. Always S_OK.
  virtual HRESULT SetServer(const char16_t* server) = 0;
  // Slot 4. Looks `request` up on the calling thread (HTTPS when `secure`).
  virtual HRESULT Lookup(ILookupRequest* request, void* reserved, bool secure) = 0;
  // Slot 5. Looks `request` up on the service's job queue; the id of the lookup into
  // *requestId; `callback` (may be null) is told on the queue's thread when it ended.
  virtual HRESULT LookupAsync(ILookupRequest* request, ILookupCallback* callback,
                              uint32_t* requestId, void* reserved) = 0;
  // Slots 6 and 7. Reserved: E_NOTIMPL.
  virtual HRESULT Reserved6(void* argument) = 0;
  virtual HRESULT Reserved7() = 0;
  // Slot 8. Downloads the file `name` from the server: a new buffer object into *out (one
  // reference), or *out untouched for an empty file.
  virtual HRESULT Download(const char16_t* name, vnLib::IBufferObject** out) = 0;

 protected:
  ~ILookupService() = default;
};

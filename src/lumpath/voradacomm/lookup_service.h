// LookupService is the module's client of the ratings server (ILookupService): it holds
// the server text and gives every thread that uses it a VoradaConnection of its own,
// made with the server text current at that moment (a later SetServer reaches only new
// threads); downloads go through the calling thread's connection. The lookups of URLs
// come with the rating answer parser and answer E_NOTIMPL until then. Any thread; the
// service lock guards the server text and the connection map and is never held while a
// request is sent.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "frame/object_base.h"
#include "vnLib/CriticalSection.h"
#include "voradacomm/lookup_interfaces.h"
#include "voradacomm/vorada_connection.h"

namespace lumpath {

class LookupService : public CTalObject<ILookupService, IID_LookupService> {
 public:
  LookupService();
  ~LookupService() override;

  HRESULT SetServer(const char16_t* server) override;
  HRESULT Lookup(ILookupRequest* request, void* reserved, bool secure) override;
  HRESULT LookupAsync(ILookupRequest* request, ILookupCallback* callback, uint32_t* requestId,
                      void* reserved) override;
  HRESULT Reserved6(void* argument) override;
  HRESULT Reserved7() override;
  HRESULT Download(const char16_t* name, vnLib::IBufferObject** buffer) override;

 private:
  // The calling thread's connection, made on its first use; null when it cannot be made.
  VoradaConnection* GetConnection();

  vnLib::CCriticalSection lock_;
  std::u16string server_;                                                // guarded by lock_
  std::map<uint32_t, std::unique_ptr<VoradaConnection>> connections_;  // guarded by lock_
};

// A new lookup service with one reference for the caller: S_OK, or E_OUTOFMEMORY with
// *lookup null.
HRESULT CreateLookupService(ILookupService** lookup);

}  // namespace lumpath

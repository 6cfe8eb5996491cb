// LookupService is the module's client of the ratings server (ILookupService): it holds
// the server text, looks up the ratings of one or several URLs (on the caller's thread,
// or on its job queue with a completion callback), and downloads files by name. Each
// thread that uses the service gets its own VoradaConnection, made with the server text
// of that moment. Answers fill the caller's site records through RatingAnswerParser and
// may be kept in the process-wide ratings cache. Any thread may call; the service lock
// guards the server text, the connections, the cache holder and the queue's start, and
// is never held while a request is sent.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/object_base.h"
#include "frame/ref_ptr.h"
#include "vnLib/CriticalSection.h"
#include "vnLib/JobQueue.h"
#include "voradacomm/lookup_interfaces.h"
#include "voradacomm/ratings_cache.h"
#include "voradacomm/vorada_connection.h"

namespace lumpath {

class LookupService final : public CTalObject<ILookupService, IID_LookupService> {
 public:
  HRESULT SetServer(const char16_t* server) override;
  HRESULT Lookup(ILookupRequest* request, void* reserved, bool secure) override;
  // As the interface says; also fails (E_FAIL, the lookup not run) when the queue could not
  // be started or refused the lookup, and gives E_POINTER for a null requestId.
  HRESULT LookupAsync(ILookupRequest* request, ILookupCallback* callback, uint32_t* requestId,
                      void* reserved) override;
  HRESULT Reserved6(void* argument) override;
  HRESULT Reserved7() override;
  HRESULT Download(const char16_t* name, vnLib::IBufferObject** out) override;

  // Stops the queue (waiting for it unless called on one of its threads), empties the
  // process-wide cache pointer and closes the connections.
  ~LookupService() override;

 private:
  struct LookupJob;
  class LookupWorkItem;
  // What BuildQuery makes of a request.
  struct Query {
    bool post = false;
    std::string query;        // a GET's "url=<escaped>&"
    std::string body;         // a POST's URLs, one per line
    std::vector<size_t> sent;  // the indexes of the records whose URLs went out
  };

  friend HRESULT CreateLookupService(ILookupService** lookup);
  LookupService();

  // The calling thread's connection, made on first use; null when none could be made.
  VoradaConnection* GetConnection();
  HRESULT RunLookup(const LookupJob& job, bool secure);
  // S_OK with the query, S_FALSE for a request without records, or the failure.
  HRESULT BuildQuery(ILookupRequest* request, Query* query);
  HRESULT StartQueue();
  HRESULT CreateCache();
  void CloseConnections();

  std::u16string server_;
  vnLib::CCriticalSection lock_;
  std::map<uint32_t, std::unique_ptr<VoradaConnection>> connections_;
  vnLib::CJobQueue queue_;
  CRatingsCacheHolder cache_;
};

// A new lookup service with one reference for the caller: S_OK, or E_OUTOFMEMORY with
// *lookup null.
HRESULT CreateLookupService(ILookupService** lookup);

}  // namespace lumpath

#include "voradacomm/lookup_service.h"

#include <atomic>
#include <new>

#include "frame/exception_report.h"
#include "frame/trace.h"
#include "vnLib/Strings.h"
#include "voradacomm/lookup_url.h"
#include "voradacomm/rating_answer_parser.h"
#include "voradacomm/ratings_statics.h"
#include "winplat/sync.h"
#include "winplat/text.h"

// {5F2C8A17-B94E-4D03-8E6A-71C0D3B25E98}
VN_TRACE_UNIT(0x5F2C8A17, 0xB94E, 0x4D03, 0x8E, 0x6A, 0x71, 0xC0, 0xD3, 0xB2, 0x5E, 0x98)

namespace {

constexpr char16_t kSourceFile[] = u"..\\..\\src\\lumpath\\voradacomm\\LookupService.cpp";
constexpr uint32_t kGetConnectionLine = 212;
constexpr char kDetailsPath[] = "/details";
// The queue's option words and threads.
constexpr uint32_t kQueueMaxWaiting = 3;
constexpr uint32_t kQueueThreads = 2;

// Ids of asynchronous lookups; the first one handed out is 2.
std::atomic<uint32_t> requestIdCounter{1};

std::u16string TextOf(const winplat::Bstr& text) {
  return text.get() == nullptr ? std::u16string() : text.text();
}

}  // namespace

namespace lumpath {

struct LookupService::LookupJob {
  // Members go in reverse order: the callback, the request, then the service.
  CRefPtr<LookupService> service;
  CRefPtr<ILookupRequest> request;
  CRefPtr<ILookupCallback> callback;
  uint32_t requestId = 0;
};

class LookupService::LookupWorkItem : public vnLib::CWorkItem {
 public:
  explicit LookupWorkItem(std::unique_ptr<LookupJob> job) : job_(std::move(job)) {}
  void Run() override {
    job_->service->RunLookup(*job_, false);
    job_.reset();
  }

 private:
  std::unique_ptr<LookupJob> job_;
};

LookupService::LookupService() { VN_TRACE_INFO(10); }

HRESULT CreateLookupService(ILookupService** lookup) {
  *lookup = nullptr;
  LookupService* service = new (std::nothrow) LookupService;
  if (service == nullptr) return E_OUTOFMEMORY;
  service->AddRef();
  *lookup = service;
  return S_OK;
}

LookupService::~LookupService() {
  VN_TRACE_INFO(11);
  {
    vnLib::CScopedLock hold(lock_);
    queue_.Stop();
  }
  // False at once on one of the queue's own threads, which must not wait for themselves.
  queue_.Wait(INFINITE);
  cache_.Set(nullptr);
  CloseConnections();
}

HRESULT LookupService::SetServer(const char16_t* server) {
  vnLib::CScopedLock hold(lock_);
  if (!vnLib::CopyString(server_, server)) return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT LookupService::Lookup(ILookupRequest* request, void*, bool secure) {
  VN_TRACE_INFO(12);
  if (request == nullptr) {
    VN_TRACE_ERROR(13);
    return E_INVALIDARG;
  }
  std::unique_ptr<LookupJob> job(new (std::nothrow) LookupJob);
  if (!job) {
    VN_TRACE_ERROR(14);
    return E_OUTOFMEMORY;
  }
  job->service.Assign(this);
  job->request.Assign(request);
  const HRESULT result = RunLookup(*job, secure);
  return result;
}

HRESULT LookupService::LookupAsync(ILookupRequest* request, ILookupCallback* callback,
                                   uint32_t* requestId, void*) {
  VN_TRACE_INFO(15);
  if (request == nullptr) {
    VN_TRACE_ERROR(16);
    return E_INVALIDARG;
  }
  if (requestId == nullptr) return E_POINTER;
  std::unique_ptr<LookupJob> job(new (std::nothrow) LookupJob);
  if (!job) {
    VN_TRACE_ERROR(17);
    return E_OUTOFMEMORY;
  }
  job->requestId = requestIdCounter.fetch_add(1) + 1;
  *requestId = job->requestId;
  job->request.Assign(request);
  job->callback.Assign(callback);
  job->service.Assign(this);
  std::unique_ptr<LookupWorkItem> item(new (std::nothrow) LookupWorkItem(std::move(job)));
  if (!item) {
    VN_TRACE_ERROR(18);
    return E_OUTOFMEMORY;
  }
  const HRESULT started = StartQueue();
  if (FAILED(started)) {
    VN_TRACE_ERROR(19, started);
    return started;
  }
  // The queue owns the item from here on, also when it refuses it.
  if (!queue_.Post(item.release())) {
    VN_TRACE_ERROR(20);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT LookupService::Reserved6(void*) {
  VN_TRACE_INFO(21);
  return E_NOTIMPL;
}

HRESULT LookupService::Reserved7() {
  VN_TRACE_INFO(22);
  return E_NOTIMPL;
}

HRESULT LookupService::Download(const char16_t* name, vnLib::IBufferObject** out) {
  VN_TRACE_INFO(23, name);
  const std::string narrowName = winplat::WideToCodePage(name != nullptr ? name : u"", CP_ACP);
  VoradaConnection* connection = GetConnection();
  if (connection == nullptr) {
    VN_TRACE_ERROR(24);
    return E_FAIL;
  }
  return connection->Download(narrowName, out);
}

VoradaConnection* LookupService::GetConnection() {
  VN_TRACE_INFO(25);
  vnLib::CScopedLock hold(lock_);
  VoradaConnection* found = nullptr;
  GuardAllocation(kSourceFile, kGetConnectionLine, [&] {
    const uint32_t thread = GetCurrentThreadId();
    std::unique_ptr<VoradaConnection>& slot = connections_[thread];
    if (!slot) {
      slot.reset(new (std::nothrow) VoradaConnection);
      if (!slot) {
        VN_TRACE_ERROR(26, thread);
        connections_.erase(thread);
        return E_OUTOFMEMORY;
      }
      slot->SetServer(server_.c_str());
      VN_TRACE_INFO(27, thread);
    }
    found = slot.get();
    return S_OK;
  });
  return found;
}

HRESULT LookupService::BuildQuery(ILookupRequest* request, Query* query) {
  VN_TRACE_INFO(28);
  const std::vector<SiteRecord*>& records = request->GetRecords();
  if (records.empty()) {
    VN_TRACE_INFO(29);
    return S_FALSE;
  }
  if (records.size() == 1) {
    winplat::Bstr url;
    const HRESULT read = request->GetUrl(0, url.out());
    if (FAILED(read)) {
      VN_TRACE_ERROR(30, read);
      return read;
    }
    std::string sent;
    std::string escaped;
    if (!lumpath::NormalizeUrl(TextOf(url), &sent) ||
        !lumpath::EscapeQueryComponent(sent, &escaped)) {
      VN_TRACE_ERROR(31, TextOf(url));
      return E_INVALIDARG;
    }
    query->query = "url=" + escaped + "&";
    query->sent.push_back(0);
    return S_OK;
  }
  // Several records always go as one POST, whatever number of them can be sent.
  query->post = true;
  for (size_t index = 0; index < records.size(); ++index) {
    std::string sent;
    if (records[index] == nullptr || records[index]->requestedUrl.empty() ||
        !lumpath::NormalizeUrl(records[index]->requestedUrl, &sent)) {
      VN_TRACE_INFO(32, static_cast<uint32_t>(index));
      continue;
    }
    query->body += sent + "\r\n";
    query->sent.push_back(index);
  }
  return S_OK;
}

HRESULT LookupService::RunLookup(const LookupJob& job, bool secure) {
  VN_TRACE_INFO(33);
  VoradaConnection* connection = GetConnection();
  if (connection == nullptr) {
    VN_TRACE_ERROR(34);
    return E_UNEXPECTED;
  }
  HRESULT result = S_OK;
  ILookupRequest* request = job.request.Get();
  Query query;
  if (request == nullptr) {
    VN_TRACE_ERROR(35);
    result = E_INVALIDARG;
  } else {
    result = BuildQuery(request, &query);
    if (FAILED(result)) {
      VN_TRACE_ERROR(36, result);
      result = E_INVALIDARG;
    } else if (result == S_FALSE) {
      result = S_OK;  // nothing to ask
    } else {
      winplat::Bstr referrer;
      if (FAILED(request->GetReferrer(referrer.out()))) {
        VN_TRACE_ERROR(37);
        result = E_FAIL;
      } else {
        std::string answer;
        if (query.post) {
          std::string normalised;
          std::string escaped;
          if (!TextOf(referrer).empty() &&
              (!lumpath::NormalizeUrl(TextOf(referrer), &normalised) ||
               !lumpath::EscapeQueryComponent(normalised, &escaped))) {
            VN_TRACE_WARNING(38);
          }
          result = connection->LookupPost(kDetailsPath, query.body, secure, escaped, &answer);
        } else {
          result = connection->LookupGet(kDetailsPath, query.query, secure, &answer);
        }
        if (FAILED(result)) {
          VN_TRACE_ERROR(39, result);
        } else {
          RatingAnswerParser parser(lumpath::ProcessCategoryCodes());
          if (!parser.Parse(answer) || !parser.ReadSites(request, query.sent)) {
            VN_TRACE_ERROR(40);
            result = E_FAIL;
          }
        }
      }
    }
  }
  if (job.requestId != 0 && job.callback) {
    job.callback->OnLookupComplete(request, job.requestId, result);
  }
  {
    CRatingsCacheHolder cache;
    if (cache.Get() != nullptr) cache.Get()->Purge();
  }
  VN_TRACE_INFO(41, result);
  return result;
}

HRESULT LookupService::StartQueue() {
  vnLib::CScopedLock hold(lock_);
  if (cache_.Get() == nullptr) {
    const HRESULT created = CreateCache();
    if (FAILED(created)) return created;
  }
  if (!queue_.IsStarted()) {
    queue_.GetOptions() = {kQueueMaxWaiting, vnLib::CJobQueue::kStopRunWaiting};
    if (!queue_.Start(kQueueThreads)) return E_FAIL;
  }
  return S_OK;
}

HRESULT LookupService::CreateCache() {
  vnLib::CScopedLock hold(lock_);
  if (cache_.Get() != nullptr) return S_OK;
  CRefPtr<CRatingsCache> cache;
  if (FAILED(CRatingsCache::Create(&cache))) {
    VN_TRACE_ERROR(42, E_OUTOFMEMORY);
    return E_OUTOFMEMORY;
  }
  cache_.Set(cache.Get());
  return S_OK;
}

void LookupService::CloseConnections() {
  vnLib::CScopedLock hold(lock_);
  connections_.clear();
}

}  // namespace lumpath

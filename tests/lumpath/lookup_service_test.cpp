// The lookup service against the stand-in ratings server: single, batch and asynchronous
// lookups end to end, what goes on the wire for URLs and referrers, answers that do not
// fit, per-thread connections, downloads, and the service's end on a queue thread.
#include "voradacomm/lookup_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <new>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "details_answers.h"
#include "lookup_request.h"
#include "polling.h"
#include "ratings_test_support.h"
#include "winplat/text.h"

namespace {

using ratingsserver::DetailsAnswers;
using vntest::TestLookupRequest;

// Records each completion and lets a test wait for them.
class RecordingCallback : public CTalObject<ILookupCallback> {
 public:
  struct Completion {
    ILookupRequest* request;
    uint32_t id;
    HRESULT result;
  };

  static void Create(CRefPtr<RecordingCallback>* out) {
    out->Assign(new (std::nothrow) RecordingCallback);
    ASSERT_TRUE(*out);
  }

  void OnLookupComplete(ILookupRequest* request, uint32_t id, HRESULT result) override {
    std::lock_guard<std::mutex> guard(lock_);
    completions_.push_back({request, id, result});
    changed_.notify_all();
  }

  // The completions once there are `count` of them (bounded wait).
  std::vector<Completion> WaitFor(size_t count) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait_for(guard, vntest::kPatience, [&] { return completions_.size() >= count; });
    return completions_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Completion> completions_;
};

class LookupServiceTest : public vntest::RatingsTest {
 protected:
  void SetUp() override {
    vntest::RatingsTest::SetUp();
    ASSERT_EQ(lumpath::CreateLookupService(service_.Receive()), S_OK);
    ASSERT_EQ(service_->SetServer(ServerText().c_str()), S_OK);
  }
  void TearDown() override { service_.Release(); }

  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& request : server_.Requests()) targets.push_back(request.target);
    return targets;
  }

  DetailsAnswers details_{server_};
  CRefPtr<ILookupService> service_;
};

TEST_F(LookupServiceTest, OneUrlGoesAsAGetWithTheWholeUrlEscaped) {
  details_.SetSite("http://a/?x=1&y=2",
                   "<site id=\"A&B\" sr=\"r\" br=\"b\"><PHISH cnt=\"3\"><d src=\"MarkMonitor\"/></PHISH></site>");
  CRefPtr<TestLookupRequest> request;
  TestLookupRequest::Create({u"http://a/?x=1&y=2"}, &request);
  request->SetReferrer(u"http://referrer/");  // a GET carries none
  ASSERT_EQ(service_->Lookup(request.Get(), nullptr, false), S_OK);
  EXPECT_EQ(Targets(), std::vector<std::string>{"/details?url=http%3A%2F%2Fa%2F%3Fx%3D1%26y%3D2&&v=2"});
  EXPECT_EQ(details_.Lookups(), std::vector<std::vector<std::string>>{{"http://a/?x=1&y=2"}});
  const SiteRecord& record = request->Record(0);
  EXPECT_EQ(record.siteId, u"A&B");
  EXPECT_EQ(record.categories.counts.at(u"PHISH"), 3);
  EXPECT_EQ(record.identityCount, 3);
  EXPECT_EQ(record.monitorReporters.size(), 1u);
}

TEST_F(LookupServiceTest, ABatchOf1000UrlsGoesAsOnePostInOrder) {
  std::vector<std::u16string> urls;
  for (int i = 0; i < 1000; ++i) urls.push_back(u"http://site" + winplat::Utf8ToWide(std::to_string(i)) + u".example/p?q=" + winplat::Utf8ToWide(std::to_string(i)));
  urls.push_back(u"https://secure.example/login?token=secret");  // https loses its query
  CRefPtr<TestLookupRequest> request;
  TestLookupRequest::Create(urls, &request);
  request->SetReferrer(u"http://r.example/page?a=1&b=2#top");
  ASSERT_EQ(service_->Lookup(request.Get(), nullptr, false), S_OK);
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/details&ref=http%3A%2F%2Fr.example%2Fpage%3Fa%3D1%26b%3D2%23top&v=2");
  const auto lookups = details_.Lookups();
  ASSERT_EQ(lookups.size(), 1u);
  ASSERT_EQ(lookups[0].size(), 1001u);
  EXPECT_EQ(lookups[0][999], "http://site999.example/p?q=999");
  EXPECT_EQ(lookups[0][1000], "https://secure.example/login");
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(request->Record(i).siteId, urls[i]) << i;
}

TEST_F(LookupServiceTest, OnlyUrlsThatCanBeSentGoOutAndTheirAnswersMatchThem) {
  CRefPtr<TestLookupRequest> request;
  TestLookupRequest::Create({u"http://a/", u"no url", u"", u"http://evil/\r\nhttp://x/", u"http://c/"},
                            &request);
  ASSERT_EQ(service_->Lookup(request.Get(), nullptr, false), S_OK);
  EXPECT_EQ(details_.Lookups(), (std::vector<std::vector<std::string>>{{"http://a/", "http://c/"}}));
  EXPECT_EQ(request->Record(0).siteId, u"http://a/");
  for (size_t i : {1, 2, 3}) EXPECT_EQ(request->Record(i).siteId, u"") << i;
  EXPECT_EQ(request->Record(4).siteId, u"http://c/");

  // Several records always go as a POST, even with one URL left to send.
  CRefPtr<TestLookupRequest> oneUsable;
  TestLookupRequest::Create({u"no url", u"http://b/"}, &oneUsable);
  ASSERT_EQ(service_->Lookup(oneUsable.Get(), nullptr, false), S_OK);
  EXPECT_EQ(oneUsable->Record(1).siteId, u"http://b/");
  EXPECT_EQ(server_.Requests().back().method, "POST");
}

TEST_F(LookupServiceTest, RequestsThatCannotGoOutOrAnswersThatDoNotFitFail) {
  const size_t sentBefore = server_.Requests().size();
  for (const char16_t* url : {u"http://a/\nx", u"not a url"}) {
    CRefPtr<TestLookupRequest> request;
    TestLookupRequest::Create({url}, &request);
    EXPECT_EQ(service_->Lookup(request.Get(), nullptr, false), E_INVALIDARG);
  }
  CRefPtr<TestLookupRequest> empty;
  TestLookupRequest::Create({}, &empty);
  EXPECT_EQ(service_->Lookup(empty.Get(), nullptr, false), S_OK);
  EXPECT_EQ(service_->Lookup(nullptr, nullptr, false), E_INVALIDARG);
  EXPECT_EQ(server_.Requests().size(), sentBefore);

  CRefPtr<TestLookupRequest> request;
  TestLookupRequest::Create({u"http://a/", u"http://b/", u"http://c/"}, &request);
  request->referrerResult = E_FAIL;
  EXPECT_EQ(service_->Lookup(request.Get(), nullptr, false), E_FAIL);
  request->referrerResult = S_OK;
  for (const auto fault : {DetailsAnswers::Fault::kSiteMissing, DetailsAnswers::Fault::kMalformed,
                           DetailsAnswers::Fault::kDeepNesting}) {
    details_.SetFault(fault);
    EXPECT_EQ(service_->Lookup(request.Get(), nullptr, false), E_FAIL);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(request->Record(i).siteId, u"");
  }
  details_.SetFault(DetailsAnswers::Fault::kNone);
  server_.SetFault("/details", ratingsserver::Fault::Status(404));
  EXPECT_EQ(service_->Lookup(request.Get(), nullptr, false), KORB_E_HTTP_STATUS);
  EXPECT_EQ(service_->Reserved6(nullptr), E_NOTIMPL);
  EXPECT_EQ(service_->Reserved7(), E_NOTIMPL);
}

TEST_F(LookupServiceTest, AsynchronousLookupsCompleteOnTheQueueStartingWithId2) {
  details_.SetSite("http://a/", "<site id=\"a\" cache=\"600\"/>");
  CRefPtr<RecordingCallback> callback;
  RecordingCallback::Create(&callback);
  CRefPtr<TestLookupRequest> first;
  CRefPtr<TestLookupRequest> second;
  TestLookupRequest::Create({u"http://a/"}, &first);
  TestLookupRequest::Create({u"http://b/", u"http://c/"}, &second);
  uint32_t firstId = 0;
  uint32_t secondId = 0;
  ASSERT_EQ(service_->LookupAsync(first.Get(), callback.Get(), &firstId, nullptr), S_OK);
  ASSERT_EQ(service_->LookupAsync(second.Get(), callback.Get(), &secondId, nullptr), S_OK);
  EXPECT_EQ(firstId, 2u);
  EXPECT_EQ(secondId, 3u);
  auto completions = callback->WaitFor(2);
  ASSERT_EQ(completions.size(), 2u);
  std::sort(completions.begin(), completions.end(),
            [](const auto& a, const auto& b) { return a.id < b.id; });
  EXPECT_EQ(completions[0].request, first.Get());
  EXPECT_EQ(completions[0].result, S_OK);
  EXPECT_EQ(completions[1].request, second.Get());
  EXPECT_EQ(first->Record(0).siteId, u"a");
  EXPECT_EQ(second->Record(1).siteId, u"http://c/");
  // The first asynchronous lookup made the process-wide cache, and the cached record is in it.
  CRatingsCacheHolder cache;
  ASSERT_NE(cache.Get(), nullptr);
  EXPECT_EQ(cache.Get()->Count(), 1u);

  // Without a callback the lookup still runs; nothing is told.
  uint32_t id = 0;
  CRefPtr<TestLookupRequest> quiet;
  TestLookupRequest::Create({u"http://q/"}, &quiet);
  ASSERT_EQ(service_->LookupAsync(quiet.Get(), nullptr, &id, nullptr), S_OK);
  // The lookup's job holds the request until the lookup has ended; once only this test
  // holds it, the record is read without racing the queue thread.
  EXPECT_TRUE(vntest::WaitUntil([&] {
    const int32_t references = quiet->AddRef();
    quiet->Release();
    return references == 2;
  }));
  EXPECT_EQ(quiet->Record(0).siteId, u"http://q/");
}

TEST_F(LookupServiceTest, AServiceReleasedDuringItsLastLookupEndsOnTheQueueThread) {
  CRefPtr<RecordingCallback> callback;
  RecordingCallback::Create(&callback);
  CRefPtr<TestLookupRequest> request;
  TestLookupRequest::Create({u"http://a/"}, &request);
  server_.SetFault("/details", ratingsserver::Fault::Stall());
  uint32_t id = 0;
  ASSERT_EQ(service_->LookupAsync(request.Get(), callback.Get(), &id, nullptr), S_OK);
  ASSERT_TRUE(vntest::WaitUntil([&] { return !server_.Requests().empty(); }));
  ASSERT_NE(CRatingsCacheHolder().Get(), nullptr);
  service_.Release();  // the lookup's job now holds the last reference
  server_.ReleaseStalls();  // the stalled answer ends: the lookup fails and the service goes
  const auto completions = callback->WaitFor(1);
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions[0].id, id);
  // The service's destructor ran on the queue thread and emptied the process-wide cache.
  EXPECT_TRUE(vntest::WaitUntil([] { return CRatingsCacheHolder().Get() == nullptr; }));
}

TEST_F(LookupServiceTest, EachThreadKeepsTheServerItsConnectionWasMadeWith) {
  ratingsserver::RatingsServer other;
  DetailsAnswers otherDetails(other);
  CRefPtr<TestLookupRequest> request;
  TestLookupRequest::Create({u"http://a/"}, &request);
  ASSERT_EQ(service_->Lookup(request.Get(), nullptr, false), S_OK);
  ASSERT_EQ(service_->SetServer(winplat::Utf8ToWide(other.address()).c_str()), S_OK);
  ASSERT_EQ(service_->Lookup(request.Get(), nullptr, false), S_OK);  // this thread: first server
  HRESULT onOtherThread = E_FAIL;
  std::thread([&] { onOtherThread = service_->Lookup(request.Get(), nullptr, false); }).join();
  EXPECT_EQ(onOtherThread, S_OK);
  EXPECT_EQ(server_.Requests().size(), 2u);
  EXPECT_EQ(other.Requests().size(), 1u);
}

TEST_F(LookupServiceTest, DownloadsGoByTheBareName) {
  server_.SetContent("/qta0300_versions.xml", "<versions/>");
  vnLib::IBufferObject* buffer = nullptr;
  ASSERT_EQ(service_->Download(u"qta0300_versions.xml", &buffer), S_OK);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetSize(), 11u);
  buffer->Release();
  EXPECT_EQ(Targets(), std::vector<std::string>{"/qta0300_versions.xml&v=2"});

  CRefPtr<ILookupService> unset;
  ASSERT_EQ(lumpath::CreateLookupService(unset.Receive()), S_OK);
  buffer = nullptr;
  EXPECT_LT(unset->Download(u"qta0300_versions.xml", &buffer), 0);  // no server: no host
  EXPECT_EQ(buffer, nullptr);
}

}  // namespace

#include "voradacomm/vorada_connection.h"

#include <cstring>
#include <mutex>
#include <new>

#include "Include/qtSettingsHelper.h"
#include "frame/exception_report.h"
#include "frame/managed_helpers.h"
#include "frame/managed_loader.h"
#include "frame/path_providers.h"
#include "frame/ref_ptr.h"
#include "frame/trace.h"
#include "voradacomm/ratings_settings.h"
#include "vnLib/Strings.h"
#include "vnSubEng/ISubscription.h"
#include "winplat/format.h"
#include "winplat/guid.h"
#include "winplat/lasterror.h"
#include "winplat/text.h"

// {8B3E61D0-27C4-4A95-B0F8-5D1A9E6C3B27}
VN_TRACE_UNIT(0x8B3E61D0, 0x27C4, 0x4A95, 0xB0, 0xF8, 0x5D, 0x1A, 0x9E, 0x6C, 0x3B, 0x27)

namespace {

constexpr char16_t kSourceFile[] = u"..\\..\\src\\lumpath\\voradacomm\\VoradaConnection.cpp";
constexpr uint32_t kSetServerLine = 58;
constexpr uint32_t kRequestLine = 171;
constexpr char kProtocolVersion[] = "2";
constexpr char16_t kSubscriptionDll[] = u"vnsubeng.dll";
constexpr char16_t kSettingsKey[] = u"DWIX";
constexpr char16_t kZorrelValue[] = u"ZorrelEnabled";

using SubscriptionHelper =
    CTalInterfaceManagedPathHelper<XQShared::CXQSharedPathProvider,
                                   vn::CTalInterfaceTrustedCacheMgdLoader, vnSubEng::ISubscription,
                                   vnSubEng::IID_Subscription, vnSubEng::IID_Subscription>;

// The process's subscription part: empty until a build succeeded, then kept.
struct SubscriptionState {
  std::mutex lock;
  std::string query;
};

SubscriptionState& Subscription() {
  static SubscriptionState state;
  return state;
}

bool IsNil(const GUID& guid) { return guid == GUID{}; }

// Builds the subscription part; empty when a step failed.
std::string BuildSubscriptionQuery() {
  VN_TRACE_INFO(10);
  CRefPtr<vnSubEng::ISubscription> engine;
  SubscriptionHelper helper;
  const VNRESULT created = helper.CreateObject(CTalInterfaceManagedLoader::GetSharedLoader(),
                                               engine.Receive(), kSubscriptionDll);
  if (created < 0 || !engine) {
    VN_TRACE_ERROR(11, created);
    return {};
  }
  GUID guid{};
  const HRESULT answered = engine->GetGuid(&guid);
  if (FAILED(answered) || IsNil(guid)) VN_TRACE_ERROR(12, answered);
  char16_t text[40];
  if (StringFromGUID2(guid, text, 40) == 0) {
    VN_TRACE_ERROR(13);
    return {};
  }
  CSettingsHelper settings;
  const HRESULT initialised = settings.Initialize();
  if (FAILED(initialised)) {
    VN_TRACE_ERROR(14, initialised);
    return {};
  }
  uint32_t zorrel = 0;
  const HRESULT read = settings.GetDword(kSettingsKey, kZorrelValue, &zorrel);
  if (read != S_OK) {
    VN_TRACE_ERROR(15, read);
    return {};
  }
  return IsNil(guid) ? winplat::FormatA("zrl=%lu", zorrel)
                     : winplat::FormatA("zrl=%lu&guid=%S", zorrel, text);
}

// The process-wide subscription part, built now when it is not yet; empty while it cannot
// be built. Concurrent first users wait for one build.
std::string SubscriptionQuery() {
  SubscriptionState& state = Subscription();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.query.empty()) state.query = BuildSubscriptionQuery();
  return state.query;
}

}  // namespace

VoradaConnection::VoradaConnection() : host_(lumpath::kRatingsDefaultHost) {}

void VoradaConnection::SetServer(const char16_t* server) {
  const HRESULT split = GuardAllocation(kSourceFile, kSetServerLine, [&] {
    const std::u16string text(server != nullptr ? server : u"");
    const size_t colon = text.find(u':');
    if (colon == std::u16string::npos) {
      host_ = text;
      port_ = 80;
      return S_OK;
    }
    host_ = text.substr(0, colon);
    port_ = static_cast<uint16_t>(_wtoi(text.c_str() + colon + 1));
    VN_TRACE_INFO(16, host_, port_);
    return S_OK;
  });
  if (FAILED(split)) {
    VN_TRACE_ERROR(17, server);
    host_.clear();
    vnLib::CopyString(host_, server);
    port_ = 80;
  }
}

HRESULT VoradaConnection::LookupGet(const std::string& path, const std::string& query, bool secure,
                                    std::string* answer) {
  VN_TRACE_INFO(18, path);
  vnLib::CByteBuffer bytes;
  const HRESULT sent = Request(path, query, secure, KORB_WinHttpClient::Method::kGet, {}, &bytes, {});
  if (SUCCEEDED(sent) && bytes.GetSize() != 0) {
    answer->append(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetSize());
  }
  return sent;
}

HRESULT VoradaConnection::LookupPost(const std::string& path, const std::string& body, bool secure,
                                     const std::string& referrer, std::string* answer) {
  vnLib::CByteBuffer bytes;
  const HRESULT sent =
      Request(path, {}, secure, KORB_WinHttpClient::Method::kPost, body, &bytes, referrer);
  if (SUCCEEDED(sent) && bytes.GetSize() != 0) {
    answer->append(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetSize());
  }
  return sent;
}

HRESULT VoradaConnection::Download(const std::string& path, vnLib::IBufferObject** out) {
  VN_TRACE_INFO(19, path);
  vnLib::CByteBuffer bytes;
  const HRESULT sent = Request(path, {}, false, KORB_WinHttpClient::Method::kGet, {}, &bytes, {});
  if (FAILED(sent) || bytes.GetSize() == 0) return sent;
  vnLib::IBufferObject* buffer = vnLib::CreateBufferObject();
  if (buffer == nullptr) {
    VN_TRACE_ERROR(20, GetLastError());
    return E_OUTOFMEMORY;
  }
  if (!buffer->SetSize(bytes.GetSize())) {
    buffer->Release();
    VN_TRACE_ERROR(21, bytes.GetSize());
    return E_OUTOFMEMORY;
  }
  std::memcpy(buffer->GetByteBuffer()->GetBuffer(), bytes.GetBuffer(), bytes.GetSize());
  *out = buffer;
  return sent;
}

std::string VoradaConnection::RequestTarget(KORB_WinHttpClient::Method method,
                                            const std::string& path, const std::string& query,
                                            const std::string& referrer) {
  const std::string subscription = SubscriptionQuery();
  std::string target = path;
  if (method == KORB_WinHttpClient::Method::kGet) {
    // A GET without a query carries neither "?" nor the subscription part.
    if (!query.empty()) target += "?" + query + subscription;
  } else if (!subscription.empty()) {
    target += "?" + subscription;
  }
  if (!referrer.empty()) target += "&ref=" + referrer;
  return target + "&v=" + kProtocolVersion;
}

HRESULT VoradaConnection::Request(const std::string& path, const std::string& query, bool secure,
                                  KORB_WinHttpClient::Method method, const std::string& body,
                                  vnLib::CByteBuffer* out, const std::string& referrer) {
  VN_TRACE_INFO(22);
  return GuardAllocation(kSourceFile, kRequestLine, [&] {
    const std::string target = RequestTarget(method, path, query, referrer);
    VN_TRACE_INFO(23, target);
    KORB_WinHttpClient client;
    client.CloseAll();
    const HRESULT initialised = client.Initialize(host_.c_str(), port(), secure);
    if (FAILED(initialised)) {
      VN_TRACE_ERROR(24, initialised);
      client.CloseAll();
      return initialised;
    }
    const std::u16string widePath = winplat::Utf8ToWide(target);
    const bool post = method == KORB_WinHttpClient::Method::kPost;
    const HRESULT sent =
        client.Send(method, widePath.c_str(), post ? reinterpret_cast<const uint8_t*>(body.data()) : nullptr,
                    post ? static_cast<uint32_t>(body.size()) : 0, out);
    client.CloseAll();
    return sent;
  });
}

/*
 * Runs one synchronous HTTP exchange over three levels of WinHTTP handle: session, connection and
 * request. Initialize builds the first two and caches the proxy settings in members; Send then
 * opens a request, lets ApplyProxy turn those cached settings into a per-request proxy, checks the
 * status and reads the body. Request handles are recorded in requests_ before use, and the later
 * steps look a handle up there before working on it. Initialize has to succeed before Send, and
 * CloseAll releases whatever handles are still held.
 */
#include "Include/KORB_WinHttpClient.h"

#include <algorithm>
#include <new>

#include "frame/exception_report.h"
#include "frame/managed_loader.h"
#include "frame/ref_ptr.h"
#include "frame/settings_manager_helper.h"
#include "frame/trace.h"
#include "voradacomm/ratings_settings.h"
#include "vnLib/Strings.h"
#include "vnSettings/ISettings.h"
#include "winplat/lasterror.h"
#include "winplat/memory.h"

// {6A0F3C52-84D1-4E7B-9B26-D35E1A7C0F94}
VN_TRACE_UNIT(0x6A0F3C52, 0x84D1, 0x4E7B, 0x9B, 0x26, 0xD3, 0x5E, 0x1A, 0x7C, 0x0F, 0x94)

namespace {

constexpr char16_t kSourceFile[] = u"..\\..\\Include\\KORB_WinHttpClient";
constexpr uint32_t kOpenRequestLine = 412;
constexpr char16_t kAgent[] = u"Vorada";
constexpr char16_t kProxyKey[] = u"connections\\proxy";
// WinHTTP's token for host names without a dot: such hosts are reached directly even when the
// manual proxy is set.
constexpr char16_t kLocalBypass[] = u"<local>";
constexpr DWORD kTimeoutOptions[] = {WINHTTP_OPTION_CONNECT_TIMEOUT, WINHTTP_OPTION_SEND_TIMEOUT,
                                     WINHTTP_OPTION_RECEIVE_TIMEOUT,
                                     WINHTTP_OPTION_RESOLVE_TIMEOUT};
// The first read of an answer is offered this much room; the buffer then doubles.
constexpr uint32_t kFirstBodyBytes = 16 * 1024;

// Reads the thread's last error, so call it before anything else that could overwrite that value.
HRESULT LastWin32Error() { return HRESULT_FROM_WIN32(GetLastError()); }

// The string `name` of `settings` into *text: S_OK, S_FALSE when it is absent (text
// empty), E_OUTOFMEMORY, or the read's failure.
HRESULT ReadString(vnSettings::ISettingsEx* settings, const char16_t* name, std::u16string* text) {
  CRefPtr<vnLib::IStringObject> value;
  const VNRESULT read = settings->GetStringObject(name, value.Receive());
  if (read == VN_E_SETTINGS_NOT_FOUND) {
    text->clear();
    return S_FALSE;
  }
  // A read that succeeds but yields no object counts as a failure, so S_OK means the text was
  // really copied.
  if (read < 0 || !value) return read < 0 ? read : E_FAIL;
  return vnLib::CopyStringObject(value.Get(), *text) ? S_OK : E_OUTOFMEMORY;
}

// True when the DWORD `name` of `settings` reads and is not 0.
bool FlagSet(vnSettings::ISettingsEx* settings, const char16_t* name) {
  uint32_t value = 0;
  // A missing value and a failed read both count as off, so callers need no error path for flags.
  return settings->GetDword(name, &value) >= 0 && value != 0;
}

// Frees the strings WinHttpGetProxyForUrl allocated.
struct FoundProxy {
  WINHTTP_PROXY_INFO info{};
  // Runs on each return path of ApplyFoundProxy. When no proxy was found the pointers are still
  // null, which GlobalFree accepts.
  ~FoundProxy() {
    GlobalFree(info.lpszProxy);
    GlobalFree(info.lpszProxyBypass);
  }
};

}  // namespace

KORB_WinHttpClient::Limits KORB_WinHttpClient::DefaultLimits() {
  return {lumpath::kRatingsTimeoutMs, lumpath::kRatingsMaxAnswerBytes};
}

KORB_WinHttpClient::KORB_WinHttpClient(const Limits& limits)
    : timeout_(limits.timeoutMs), limits_(limits) {}

KORB_WinHttpClient::~KORB_WinHttpClient() { CloseAll(); }

HRESULT KORB_WinHttpClient::Initialize(const char16_t* host, uint16_t port, bool secure) {
  vnLib::CScopedLock hold(lock_);
  // Drops the handles of an earlier Initialize, so the client can be pointed at another host
  // without leaking them.
  CloseAll();
  if (!vnLib::CopyString(agent_, kAgent) || !vnLib::CopyString(host_, host)) {
    VN_TRACE_ERROR(10);
    return E_OUTOFMEMORY;
  }
  port_ = port;
  secure_ = secure;
  timeout_ = limits_.timeoutMs;
  useProxy_ = false;
  const HRESULT connected = Connect();
  // The session may be open while the connection is null here. OpenRequest refuses to work in that
  // state, and CloseAll later closes the session.
  if (FAILED(connected)) {
    VN_TRACE_ERROR(11, connected);
    return connected;
  }
  const HRESULT proxies = ReadProxySettings();
  if (FAILED(proxies)) {
    VN_TRACE_INFO(12, proxies);
    // ReadProxySettings may have switched on automatic configuration before failing on a manual
    // value. Clearing this one flag is enough, because ApplyProxy tests it before the others.
    useProxy_ = false;
  }
  return S_OK;
}

HRESULT KORB_WinHttpClient::Connect() {
  // The session itself has no proxy, since one is chosen for each request in ApplyProxy. Flags of
  // 0 make the session synchronous, which the straight sequence of calls in Send and ReadBody
  // relies on.
  openHandle_ = WinHttpOpen(agent_.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
  if (openHandle_ == nullptr) {
    VN_TRACE_ERROR(13, GetLastError());
    return LastWin32Error();
  }
  if (timeout_ != 0) {
    VN_TRACE_INFO(14, timeout_);
    // The time-out is kept in milliseconds; INFINITE stays INFINITE.
    DWORD milliseconds = timeout_;
    // Set on the session before WinHttpConnect, so that the connection and its requests inherit
    // the values. One value serves all four phases: 5000 would allow five seconds for each phase,
    // not for the whole exchange.
    for (const DWORD option : kTimeoutOptions) {
      if (!WinHttpSetOption(openHandle_, option, &milliseconds, sizeof milliseconds)) {
        VN_TRACE_WARNING(15, option, GetLastError());
        // Not fatal: the options not yet set keep WinHTTP's defaults and the connection is still
        // made.
        break;
      }
    }
  }
  connectHandle_ = WinHttpConnect(openHandle_, host_.c_str(), static_cast<INTERNET_PORT>(port_), 0);
  if (connectHandle_ == nullptr) {
    VN_TRACE_ERROR(16, GetLastError());
    return LastWin32Error();
  }
  return S_OK;
}

HRESULT KORB_WinHttpClient::ReadProxySettings() {
  // Reset first, so nothing from an earlier Initialize survives when a value is now absent or the
  // function returns early.
  useProxy_ = autoDetect_ = autoConfig_ = manualProxy_ = false;
  autoConfigUrl_.clear();
  proxyServer_.clear();
  username_.clear();
  password_.clear();
  proxyPort_ = 80;

  CRefPtr<vnSettings::ISettingsManager6> manager;
  vnSettings::CManagedSettingsManager6Helper creator;
  const VNRESULT created =
      creator.CreateObject(CTalInterfaceManagedLoader::GetSharedLoader(), manager.Receive());
  if (created < 0 || !manager) {
    VN_TRACE_ERROR(17, created);
    // Without a settings manager the client simply works with no proxy; the flags were cleared
    // above.
    return S_OK;
  }
  CRefPtr<vnSettings::ISettings> plain;
  CRefPtr<vnSettings::ISettingsEx> settings;
  VNRESULT opened = manager->GetSettings(kProxyKey, plain.Receive());
  if (opened >= 0 && plain) {
    // The reads below need the extended interface, which offers GetStringObject.
    opened = plain->QueryInterface(&vnSettings::IID_SettingsEx, settings.ReceiveAny());
  }
  if (opened < 0 || !settings) {
    VN_TRACE_ERROR(18, kProxyKey, opened);
    return E_FAIL;
  }

  if (FlagSet(settings.Get(), u"auto_config_enabled")) {
    std::u16string url;
    const HRESULT read = ReadString(settings.Get(), u"auto_config_url", &url);
    if (read == E_OUTOFMEMORY) {
      VN_TRACE_ERROR(19);
      return E_OUTOFMEMORY;
    }
    // An absent or unreadable URL leaves automatic configuration off and the remaining sources are
    // still read; only lack of memory ends the function.
    if (read == S_OK) {
      autoConfigUrl_ = std::move(url);
      useProxy_ = autoConfig_ = true;
    }
  }
  // Independent of the other sources: all three can be on together, and ApplyProxy decides which
  // is used.
  if (FlagSet(settings.Get(), u"auto_detect_enabled")) useProxy_ = autoDetect_ = true;
  if (!FlagSet(settings.Get(), u"use_manual_proxy")) return S_OK;

  std::u16string server;
  const HRESULT serverRead = ReadString(settings.Get(), u"server", &server);
  // Manual proxy enabled but no server stored: manual stays off, while automatic sources found
  // above remain in force.
  if (serverRead == S_FALSE) return S_OK;
  if (FAILED(serverRead)) {
    VN_TRACE_ERROR(20, serverRead);
    return serverRead == E_OUTOFMEMORY ? E_OUTOFMEMORY : E_FAIL;
  }
  uint32_t port = 80;
  const VNRESULT portRead = settings->GetDword(u"port", &port);
  if (portRead == VN_E_SETTINGS_NOT_FOUND) {
    VN_TRACE_WARNING(21);
    port = 80;
  } else if (portRead < 0) {
    VN_TRACE_ERROR(22, portRead);
    return E_FAIL;
  }
  // Read into locals and moved to the members only after both reads succeed, so a failure cannot
  // leave a half-filled manual proxy.
  std::u16string username;
  std::u16string password;
  for (auto [name, text] : {std::pair{u"username", &username}, std::pair{u"password", &password}}) {
    const HRESULT read = ReadString(settings.Get(), name, text);
    // An absent name or password gives S_FALSE, which is not a failure, so a proxy without
    // credentials is accepted.
    if (FAILED(read)) {
      VN_TRACE_ERROR(23, name, read);
      return read == E_OUTOFMEMORY ? E_OUTOFMEMORY : E_FAIL;
    }
  }
  proxyPort_ = port;
  proxyServer_ = std::move(server);
  username_ = std::move(username);
  password_ = std::move(password);
  useProxy_ = manualProxy_ = true;
  VN_TRACE_INFO(24, username_, proxyServer_, proxyPort_);
  return S_OK;
}

HRESULT KORB_WinHttpClient::OpenRequest(const char16_t* verb, const char16_t* path,
                                        const uint8_t* data, uint32_t length, HINTERNET* out) {
  *out = nullptr;
  if (openHandle_ == nullptr || connectHandle_ == nullptr) return E_UNEXPECTED;
  // Asks caches on the way to fetch the answer from the server again instead of serving a stored
  // copy.
  DWORD flags = WINHTTP_FLAG_REFRESH;
  if (secure_) {
    VN_TRACE_INFO(25);
    flags |= WINHTTP_FLAG_SECURE;
  }
  HINTERNET request = WinHttpOpenRequest(connectHandle_, verb, path, nullptr, nullptr, nullptr, flags);
  if (request == nullptr) {
    VN_TRACE_ERROR(26, GetLastError());
    return LastWin32Error();
  }
  // The record must exist before ApplyProxy, ReceiveStatus and ReadBody, which reject unknown
  // handles.
  const HRESULT recorded = GuardAllocation(kSourceFile, kOpenRequestLine, [&] {
    requests_[request] = std::make_unique<RequestRecord>();
    return S_OK;
  });
  if (FAILED(recorded)) {
    VN_TRACE_ERROR(27);
    // Closed directly, because CloseRequest ignores a handle that has no record.
    WinHttpCloseHandle(request);
    return recorded;
  }
  ApplyProxy(request);
  // Announces the full body length but sends only the headers; the body follows through
  // WinHttpWriteData.
  if (!WinHttpSendRequest(request, nullptr, 0, nullptr, 0, length,
                          reinterpret_cast<uintptr_t>(this))) {
    // Saved before tracing and closing the handle, either of which could change the last error.
    const HRESULT failed = LastWin32Error();
    VN_TRACE_ERROR(28, GetLastError());
    CloseRequest(request);
    return failed;
  }
  if (length != 0) {
    DWORD written = 0;
    if (!WinHttpWriteData(request, data, length, &written)) {
      const HRESULT failed = LastWin32Error();
      VN_TRACE_ERROR(29, GetLastError());
      CloseRequest(request);
      return failed;
    }
  }
  *out = request;
  return S_OK;
}

HRESULT KORB_WinHttpClient::ApplyFoundProxy(HINTERNET request, const std::u16string& url,
                                            WINHTTP_AUTOPROXY_OPTIONS& options) {
  FoundProxy found;
  // Any lookup failure becomes S_FALSE, which tells ApplyProxy to go on to its next source.
  if (!WinHttpGetProxyForUrl(openHandle_, url.c_str(), &options, &found.info)) return S_FALSE;
  if (!WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &found.info, sizeof found.info)) {
    VN_TRACE_ERROR(30, GetLastError());
    return LastWin32Error();
  }
  VN_TRACE_INFO(31, options.dwFlags);
  return S_OK;
}

// Tries detection, then the configuration URL, then the manual proxy, and stops at the first that
// yields one. For example, if detection finds nothing but the URL's script names a proxy, the
// manual server is not consulted. An error while setting a found proxy also ends the search.
HRESULT KORB_WinHttpClient::ApplyProxy(HINTERNET request) {
  if (!useProxy_) return S_OK;
  if (!FindRequest(request)) {
    VN_TRACE_ERROR(32);
    return E_INVALIDARG;
  }
  std::u16string url;
  if (!vnLib::FormatString(url, u"%s://%s%s", secure_ ? u"https" : u"http", host_.c_str(), u"")) {
    VN_TRACE_ERROR(33);
    return E_OUTOFMEMORY;
  }
  if (autoDetect_) {
    WINHTTP_AUTOPROXY_OPTIONS options{WINHTTP_AUTOPROXY_AUTO_DETECT,
                                      WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A,
                                      nullptr, nullptr, 0, TRUE};
    const HRESULT applied = ApplyFoundProxy(request, url, options);
    if (applied != S_FALSE) return applied;
  }
  if (autoConfig_ && !autoConfigUrl_.empty()) {
    WINHTTP_AUTOPROXY_OPTIONS options{WINHTTP_AUTOPROXY_CONFIG_URL, 0, autoConfigUrl_.c_str(),
                                      nullptr, 0, TRUE};
    const HRESULT applied = ApplyFoundProxy(request, url, options);
    if (applied != S_FALSE) return applied;
  }
  if (manualProxy_) {
    if (proxyServer_.empty()) {
      VN_TRACE_ERROR(34);
      return E_FAIL;
    }
    std::u16string proxy;
    std::u16string bypass;
    // Server and port are joined as WinHTTP expects: "proxy1" and 8080 give "proxy1:8080".
    if (!vnLib::FormatString(proxy, u"%s:%lu", proxyServer_.c_str(), proxyPort_) ||
        !vnLib::CopyString(bypass, kLocalBypass)) {
      VN_TRACE_ERROR(35);
      return E_OUTOFMEMORY;
    }
    WINHTTP_PROXY_INFO info{WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.data(), bypass.data()};
    if (!WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof info)) {
      VN_TRACE_ERROR(36, GetLastError());
      return LastWin32Error();
    }
    VN_TRACE_INFO(37, proxy);
    // Credentials are set only when both parts are present; a name without a password is ignored.
    if (!username_.empty() && !password_.empty() &&
        !WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC,
                               username_.c_str(), password_.c_str(), nullptr)) {
      VN_TRACE_ERROR(38, GetLastError());
      return LastWin32Error();
    }
  }
  return S_OK;
}

HRESULT KORB_WinHttpClient::Send(Method method, const char16_t* path, const uint8_t* data,
                                 uint32_t length, vnLib::CByteBuffer* out) {
  if (path == nullptr) return E_INVALIDARG;
  const bool post = method == Method::kPost;
  HINTERNET request = nullptr;
  // A GET drops the caller's data and length, so no body is announced or written.
  const HRESULT opened = post ? OpenRequest(u"POST", path, data, length, &request)
                              : OpenRequest(u"GET", path, nullptr, 0, &request);
  if (FAILED(opened)) {
    VN_TRACE_ERROR(39, post ? u"POST" : u"GET", opened);
    return opened;
  }
  DWORD status = 0;
  // The result can be ignored because status stays 0 on failure, and the test below turns that
  // into KORB_E_HTTP_STATUS.
  ReceiveStatus(request, &status);
  // Only exactly 200 passes; even 204 or 206 is refused, and `out` is left untouched.
  if (status != 200) {
    VN_TRACE_ERROR(40, status, GetLastError());
    return KORB_E_HTTP_STATUS;
  }
  const HRESULT read = ReadBody(request, out);
  if (FAILED(read)) {
    VN_TRACE_ERROR(41, read);
    out->Free();
  }
  CloseRequest(request);
  return read;
}

HRESULT KORB_WinHttpClient::ReceiveStatus(HINTERNET request, DWORD* status) {
  if (!FindRequest(request)) {
    VN_TRACE_ERROR(42);
    return E_INVALIDARG;
  }
  if (!WinHttpReceiveResponse(request, nullptr)) {
    VN_TRACE_ERROR(43, GetLastError());
    return LastWin32Error();
  }
  // The number flag makes WinHTTP store a DWORD rather than text, so the size passed must be that
  // of a DWORD.
  DWORD bytes = sizeof *status;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr,
                           status, &bytes, nullptr)) {
    VN_TRACE_ERROR(44, GetLastError());
    return LastWin32Error();
  }
  return S_OK;
}

HRESULT KORB_WinHttpClient::ReadBody(HINTERNET request, vnLib::CByteBuffer* out) {
  if (!FindRequest(request)) return E_INVALIDARG;
  out->Free();
  // The buffer grows by doubling; `used` counts the answer's bytes in it.
  uint32_t used = 0;
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available)) {
      VN_TRACE_ERROR(45, GetLastError());
      out->Free();
      return LastWin32Error();
    }
    // Zero bytes available marks the end of the answer.
    if (available == 0) break;
    // Written as a subtraction because `used` does not exceed the limit, so it cannot wrap. It
    // also keeps the sum below within the limit and free of overflow.
    if (available > limits_.maxAnswerBytes - used) {
      VN_TRACE_ERROR(46, limits_.maxAnswerBytes);
      out->Free();
      return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    }
    const uint32_t needed = used + available;
    if (needed > out->GetSize()) {
      // With 16384 bytes held and 8000 more available, 24384 are needed and the buffer grows to
      // 32768. A chunk larger than the doubled size gets exactly what it needs, and the limit caps
      // the result without going below `needed`. The 64-bit arithmetic keeps the doubling from
      // overflowing.
      const uint64_t doubled = std::max<uint64_t>(uint64_t{out->GetSize()} * 2, kFirstBodyBytes);
      const auto size = static_cast<uint32_t>(
          std::min<uint64_t>(std::max<uint64_t>(doubled, needed), limits_.maxAnswerBytes));
      if (!(out->GetSize() == 0 ? out->Allocate(size) : out->Resize(size))) {
        out->Free();
        return E_OUTOFMEMORY;
      }
    }
    DWORD read = 0;
    if (!WinHttpReadData(request, out->GetBuffer() + used, available, &read)) {
      VN_TRACE_ERROR(47, GetLastError());
      out->Free();
      return LastWin32Error();
    }
    // Advances by the bytes actually read, which may be fewer than were available; the next pass
    // continues from there.
    used += read;
  }
  // Trims the spare room so that GetSize equals the answer's length. An empty answer skips this,
  // as both are 0.
  if (used != out->GetSize() && !out->Resize(used)) {
    out->Free();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Closes and forgets a recorded handle. Unknown handles are ignored, so a second call for the same
// request does not close it twice.
void KORB_WinHttpClient::CloseRequest(HINTERNET request) {
  const auto found = requests_.find(request);
  if (found == requests_.end()) return;
  WinHttpCloseHandle(request);
  requests_.erase(found);
}

bool KORB_WinHttpClient::FindRequest(HINTERNET request) const {
  return requests_.count(request) != 0;
}

// Closes children before parents: requests, connection, session. Each CloseRequest erases its
// entry, which ends the loop, and the handles are nulled, so a repeated call, as from Initialize
// and then the destructor, does nothing more.
HRESULT KORB_WinHttpClient::CloseAll() {
  while (!requests_.empty()) CloseRequest(requests_.begin()->first);
  if (connectHandle_ != nullptr) WinHttpCloseHandle(connectHandle_);
  if (openHandle_ != nullptr) WinHttpCloseHandle(openHandle_);
  connectHandle_ = openHandle_ = nullptr;
  return S_OK;
}

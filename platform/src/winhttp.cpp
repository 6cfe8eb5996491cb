// WinHTTP sessions, connections and requests: handle objects in the process's handle
// table, each request running its exchange through an HttpTransfer.
#include "winplat/winhttp.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include "http_transfer.h"
#include "internal.h"
#include "winplat/lasterror.h"
#include "winplat/memory.h"
#include "winplat/text.h"

namespace winplat::internal {
namespace {

struct ProxySetting {
  std::u16string proxy;   // empty: direct
  std::u16string bypass;
};

class Session : public HandleObject {
 public:
  std::string agent;
  ProxySetting proxy;
  HttpTimeouts timeouts;
};

class Connection : public HandleObject {
 public:
  std::shared_ptr<Session> session;
  std::string host;
  INTERNET_PORT port = 0;
};

class Request : public HandleObject {
 public:
  enum class State { kOpen, kAwaitingBody, kSent, kAnswered };

  std::shared_ptr<Connection> connection;
  std::string verb;
  std::string target;
  DWORD flags = 0;
  HttpTimeouts timeouts;
  std::optional<ProxySetting> proxy;  // the session's when not set
  std::u16string proxyUser;
  std::u16string proxyPassword;
  std::vector<uint8_t> body;
  size_t bodyLength = 0;
  State state = State::kOpen;
  HttpTransfer transfer;
};

std::mutex& ResolverLock() {
  static NoDestructor<std::mutex> lock;
  return lock.get();
}

ProxyResolver& Resolver() {
  static NoDestructor<ProxyResolver> resolver;
  return resolver.get();
}

std::u16string TextOf(const WCHAR* text) { return text == nullptr ? u"" : std::u16string(text); }

bool Secure(const Request& request) { return (request.flags & WINHTTP_FLAG_SECURE) != 0; }

// Case-insensitive match of `text` against `pattern`, where '*' stands for any run.
bool Matches(std::u16string_view text, std::u16string_view pattern) {
  if (pattern.empty()) return text.empty();
  if (pattern.front() == u'*') {
    for (size_t skip = 0; skip <= text.size(); ++skip) {
      if (Matches(text.substr(skip), pattern.substr(1))) return true;
    }
    return false;
  }
  return !text.empty() && ToLower(text.front()) == ToLower(pattern.front()) &&
         Matches(text.substr(1), pattern.substr(1));
}

// The entries of a proxy or bypass list, split at ';', ',' and white space.
template <class Visit>
void ForEachEntry(std::u16string_view list, Visit visit) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find_first_of(u"; ,\t\r\n", start);
    if (end == std::u16string_view::npos) end = list.size();
    if (end > start && visit(list.substr(start, end - start))) return;
    start = end + 1;
  }
}

bool Bypassed(std::u16string_view host, std::u16string_view bypass) {
  bool bypassed = false;
  ForEachEntry(bypass, [&](std::u16string_view entry) {
    bypassed = entry == u"<local>" ? host.find(u'.') == std::u16string_view::npos
                                   : Matches(host, entry);
    return bypassed;
  });
  return bypassed;
}

// The proxy URL for a request: the first plain entry, or the entry for its scheme.
std::string ProxyFor(const Request& request) {
  const ProxySetting& setting = request.proxy ? *request.proxy : request.connection->session->proxy;
  if (setting.proxy.empty() || Bypassed(Utf8ToWide(request.connection->host), setting.bypass)) {
    return {};
  }
  const std::u16string_view scheme = Secure(request) ? u"https=" : u"http=";
  std::u16string chosen;
  ForEachEntry(setting.proxy, [&](std::u16string_view entry) {
    const size_t equals = entry.find(u'=');
    if (equals == std::u16string_view::npos) {
      chosen = entry;
    } else if (StartsWithNoCase(entry, scheme)) {
      chosen = entry.substr(equals + 1);
    }
    return !chosen.empty();
  });
  if (chosen.empty()) return {};
  return chosen.find(u"://") == std::u16string::npos ? "http://" + WideToUtf8(chosen)
                                                     : WideToUtf8(chosen);
}

std::string UrlOf(const Request& request) {
  const Connection& connection = *request.connection;
  const bool secure = Secure(request);
  const INTERNET_PORT port = connection.port != 0 ? connection.port : (secure ? 443 : 80);
  const bool bracket = connection.host.find(':') != std::string::npos;
  std::string url = secure ? "https://" : "http://";
  url += bracket ? "[" + connection.host + "]" : connection.host;
  url += ":" + std::to_string(port);
  if (request.target.empty() || request.target.front() != '/') url += '/';
  return url + request.target;
}

BOOL SendWhole(Request& request) {
  HttpExchange exchange;
  exchange.agent = request.connection->session->agent;
  exchange.verb = request.verb;
  exchange.url = UrlOf(request);
  exchange.proxy = ProxyFor(request);
  exchange.proxyUser = WideToUtf8(request.proxyUser);
  exchange.proxyPassword = WideToUtf8(request.proxyPassword);
  exchange.refresh = (request.flags & WINHTTP_FLAG_REFRESH) != 0;
  exchange.body = std::move(request.body);
  exchange.timeouts = request.timeouts;
  request.state = Request::State::kSent;
  const DWORD failed = request.transfer.Start(std::move(exchange));
  return failed == 0 ? TRUE : FailWith(failed);
}

template <class T>
std::shared_ptr<T> HandleOf(HINTERNET handle) {
  std::shared_ptr<HandleObject> object = LookupHandle(handle);
  if (!object) {
    FailWith(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(object);
  if (!typed) FailWith(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
  return typed;
}

HINTERNET Insert(std::shared_ptr<HandleObject> object) {
  SetLastError(ERROR_SUCCESS);
  return InsertHandle(std::move(object));
}

bool SetTimeout(HttpTimeouts* timeouts, DWORD option, DWORD value) {
  switch (option) {
    case WINHTTP_OPTION_RESOLVE_TIMEOUT:
      timeouts->resolve = value;
      return true;
    case WINHTTP_OPTION_CONNECT_TIMEOUT:
      timeouts->connect = value;
      return true;
    case WINHTTP_OPTION_SEND_TIMEOUT:
      timeouts->send = value;
      return true;
    case WINHTTP_OPTION_RECEIVE_TIMEOUT:
      timeouts->receive = value;
      return true;
    default:
      return false;
  }
}

}  // namespace
}  // namespace winplat::internal

using namespace winplat::internal;

HINTERNET WinHttpOpen(const WCHAR* agent, DWORD accessType, const WCHAR* proxy,
                      const WCHAR* proxyBypass, DWORD flags) {
  if (flags != 0 || (accessType != WINHTTP_ACCESS_TYPE_DEFAULT_PROXY &&
                     accessType != WINHTTP_ACCESS_TYPE_NO_PROXY &&
                     accessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY)) {
    FailWith(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto session = std::make_shared<Session>();
  session->agent = winplat::WideToUtf8(TextOf(agent));
  if (accessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
    session->proxy = {TextOf(proxy), TextOf(proxyBypass)};
  }
  return Insert(std::move(session));
}

HINTERNET WinHttpConnect(HINTERNET sessionHandle, const WCHAR* server, INTERNET_PORT port,
                         DWORD reserved) {
  std::shared_ptr<Session> session = HandleOf<Session>(sessionHandle);
  if (!session) return nullptr;
  if (server == nullptr || *server == 0 || reserved != 0) {
    FailWith(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto connection = std::make_shared<Connection>();
  connection->session = std::move(session);
  connection->host = winplat::WideToUtf8(server);
  connection->port = port;
  return Insert(std::move(connection));
}

HINTERNET WinHttpOpenRequest(HINTERNET connectHandle, const WCHAR* verb, const WCHAR* target,
                             const WCHAR* version, const WCHAR* referrer,
                             const WCHAR** acceptTypes, DWORD flags) {
  std::shared_ptr<Connection> connection = HandleOf<Connection>(connectHandle);
  if (!connection) return nullptr;
  if (version != nullptr || referrer != nullptr || acceptTypes != nullptr ||
      (flags & ~(WINHTTP_FLAG_REFRESH | WINHTTP_FLAG_SECURE)) != 0) {
    FailWith(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto request = std::make_shared<Request>();
  request->verb = verb == nullptr ? "GET" : winplat::WideToUtf8(verb);
  request->target = winplat::WideToUtf8(TextOf(target));
  request->flags = flags;
  request->timeouts = connection->session->timeouts;
  request->connection = std::move(connection);
  return Insert(std::move(request));
}

BOOL WinHttpSetOption(HINTERNET handle, DWORD option, void* buffer, DWORD length) {
  std::shared_ptr<HandleObject> object = LookupHandle(handle);
  if (!object) return FailWith(ERROR_INVALID_HANDLE);
  if (buffer == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  auto* session = dynamic_cast<Session*>(object.get());
  auto* request = dynamic_cast<Request*>(object.get());
  if (option == WINHTTP_OPTION_PROXY) {
    if (request == nullptr) return FailWith(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    if (length < sizeof(WINHTTP_PROXY_INFO)) return FailWith(ERROR_INSUFFICIENT_BUFFER);
    const auto* info = static_cast<const WINHTTP_PROXY_INFO*>(buffer);
    if (info->dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
      request->proxy = ProxySetting{TextOf(info->lpszProxy), TextOf(info->lpszProxyBypass)};
    } else if (info->dwAccessType == WINHTTP_ACCESS_TYPE_NO_PROXY) {
      request->proxy = ProxySetting{};
    } else {
      return FailWith(ERROR_INVALID_PARAMETER);
    }
    return TRUE;
  }
  HttpTimeouts* timeouts = session != nullptr   ? &session->timeouts
                           : request != nullptr ? &request->timeouts
                                                : nullptr;
  if (timeouts == nullptr) return FailWith(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
  if (length != sizeof(DWORD)) return FailWith(ERROR_INSUFFICIENT_BUFFER);
  DWORD value = 0;
  std::memcpy(&value, buffer, sizeof value);
  return SetTimeout(timeouts, option, value) ? TRUE : FailWith(ERROR_WINHTTP_INVALID_OPTION);
}

BOOL WinHttpSetCredentials(HINTERNET handle, DWORD target, DWORD scheme, const WCHAR* user,
                           const WCHAR* password, void* params) {
  std::shared_ptr<Request> request = HandleOf<Request>(handle);
  if (!request) return FALSE;
  if (target != WINHTTP_AUTH_TARGET_PROXY || scheme != WINHTTP_AUTH_SCHEME_BASIC ||
      params != nullptr || user == nullptr) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  request->proxyUser = user;
  request->proxyPassword = TextOf(password);
  return TRUE;
}

BOOL WinHttpSendRequest(HINTERNET handle, const WCHAR* headers, DWORD headersLength,
                        void* optional, DWORD optionalLength, DWORD totalLength, uintptr_t) {
  std::shared_ptr<Request> request = HandleOf<Request>(handle);
  if (!request) return FALSE;
  if (request->state != Request::State::kOpen) {
    return FailWith(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  }
  if ((headers != nullptr && headersLength != 0) || optionalLength > totalLength ||
      (optional == nullptr && optionalLength != 0)) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  const auto* first = static_cast<const uint8_t*>(optional);
  request->body.assign(first, first + optionalLength);
  request->bodyLength = totalLength;
  if (request->body.size() < request->bodyLength) {
    request->state = Request::State::kAwaitingBody;
    return TRUE;
  }
  return SendWhole(*request);
}

BOOL WinHttpWriteData(HINTERNET handle, const void* data, DWORD length, DWORD* written) {
  std::shared_ptr<Request> request = HandleOf<Request>(handle);
  if (!request) return FALSE;
  if (request->state != Request::State::kAwaitingBody) {
    return FailWith(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  }
  if ((data == nullptr && length != 0) ||
      length > request->bodyLength - request->body.size()) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  request->body.insert(request->body.end(), bytes, bytes + length);
  if (written != nullptr) *written = length;
  return request->body.size() < request->bodyLength ? TRUE : SendWhole(*request);
}

BOOL WinHttpReceiveResponse(HINTERNET handle, void*) {
  std::shared_ptr<Request> request = HandleOf<Request>(handle);
  if (!request) return FALSE;
  if (request->state != Request::State::kSent) {
    return FailWith(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  }
  if (const DWORD failed = request->transfer.HeadersResult(); failed != 0) {
    return FailWith(failed);
  }
  request->state = Request::State::kAnswered;
  return TRUE;
}

BOOL WinHttpQueryHeaders(HINTERNET handle, DWORD infoLevel, const WCHAR*, void* buffer,
                         DWORD* bufferLength, DWORD*) {
  std::shared_ptr<Request> request = HandleOf<Request>(handle);
  if (!request) return FALSE;
  if (request->state != Request::State::kAnswered) {
    return FailWith(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  }
  if (infoLevel != (WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER)) {
    return FailWith(ERROR_WINHTTP_HEADER_NOT_FOUND);
  }
  if (buffer == nullptr || bufferLength == nullptr || *bufferLength < sizeof(DWORD)) {
    if (bufferLength != nullptr) *bufferLength = sizeof(DWORD);
    return FailWith(ERROR_INSUFFICIENT_BUFFER);
  }
  const DWORD status = request->transfer.Status();
  std::memcpy(buffer, &status, sizeof status);
  *bufferLength = sizeof(DWORD);
  return TRUE;
}

BOOL WinHttpQueryDataAvailable(HINTERNET handle, DWORD* available) {
  std::shared_ptr<Request> request = HandleOf<Request>(handle);
  if (!request) return FALSE;
  if (request->state != Request::State::kAnswered) {
    return FailWith(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  }
  DWORD count = 0;
  if (const DWORD failed = request->transfer.Available(&count); failed != 0) {
    return FailWith(failed);
  }
  if (available != nullptr) *available = count;
  return TRUE;
}

BOOL WinHttpReadData(HINTERNET handle, void* buffer, DWORD count, DWORD* read) {
  std::shared_ptr<Request> request = HandleOf<Request>(handle);
  if (!request) return FALSE;
  if (request->state != Request::State::kAnswered) {
    return FailWith(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  }
  if ((buffer == nullptr && count != 0) || read == nullptr) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  if (const DWORD failed = request->transfer.Read(buffer, count, read); failed != 0) {
    return FailWith(failed);
  }
  return TRUE;
}

BOOL WinHttpCloseHandle(HINTERNET handle) {
  std::shared_ptr<HandleObject> object = LookupHandle(handle);
  if (!object || (dynamic_cast<Session*>(object.get()) == nullptr &&
                  dynamic_cast<Connection*>(object.get()) == nullptr &&
                  dynamic_cast<Request*>(object.get()) == nullptr)) {
    return FailWith(ERROR_INVALID_HANDLE);
  }
  RemoveHandle(handle);
  return TRUE;
}

BOOL WinHttpGetProxyForUrl(HINTERNET sessionHandle, const WCHAR* url,
                           WINHTTP_AUTOPROXY_OPTIONS* options, WINHTTP_PROXY_INFO* info) {
  if (!HandleOf<Session>(sessionHandle)) return FALSE;
  if (url == nullptr || options == nullptr || info == nullptr) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  winplat::ProxyResolver resolver;
  {
    std::lock_guard<std::mutex> guard(ResolverLock());
    resolver = Resolver();
  }
  std::u16string proxy;
  std::u16string bypass;
  DWORD error = ERROR_WINHTTP_AUTODETECTION_FAILED;
  if (!resolver || !resolver(url, *options, &proxy, &bypass, &error)) {
    return FailWith(error);
  }
  auto copy = [](const std::u16string& text) -> WCHAR* {
    if (text.empty()) return nullptr;
    auto* block = static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED, (text.size() + 1) * sizeof(WCHAR)));
    if (block != nullptr) std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return block;
  };
  info->dwAccessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
  info->lpszProxy = copy(proxy);
  info->lpszProxyBypass = copy(bypass);
  if ((!proxy.empty() && info->lpszProxy == nullptr) ||
      (!bypass.empty() && info->lpszProxyBypass == nullptr)) {
    GlobalFree(info->lpszProxy);
    GlobalFree(info->lpszProxyBypass);
    info->lpszProxy = info->lpszProxyBypass = nullptr;
    return FailWith(ERROR_NOT_ENOUGH_MEMORY);
  }
  return TRUE;
}

namespace winplat {

void SetProxyResolver(ProxyResolver resolver) {
  std::lock_guard<std::mutex> guard(ResolverLock());
  Resolver() = std::move(resolver);
}

}  // namespace winplat

// The WinHTTP calls of the ratings client over libcurl: a session with its agent and
// time-outs, a connection to one server, and requests with a verb, a target, an optional
// body, a per-request proxy with bypass list and Basic proxy credentials. Every call is
// synchronous. A request is sent when its whole body is known (at WinHttpSendRequest, or
// at the WinHttpWriteData that completes it) and its answer's headers have arrived when
// that call returns: failures before the server was reached (name not resolved, cannot
// connect, secure failure, connect time-out) fail that call, later ones fail
// WinHttpReceiveResponse or the body reads. The body is handed out as it arrives, with at
// most a few hundred KiB held at once. No proxy is used unless one is set on the session
// or the request; the environment's proxy variables are ignored. Redirects are not
// followed: a 3xx answer is returned as it is. The only headers sent are Host,
// User-Agent, Content-Length for a body, "Pragma: no-cache" and "Cache-Control: no-cache"
// for WINHTTP_FLAG_REFRESH, and Proxy-Authorization when credentials are set. One handle
// is used by one thread at a time; different handles may be used at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "winplat/api.h"
#include "winplat/types.h"

using HINTERNET = void*;
using INTERNET_PORT = WORD;

constexpr INTERNET_PORT INTERNET_DEFAULT_PORT = 0;

// Access types of WinHttpOpen and of WINHTTP_PROXY_INFO.
constexpr DWORD WINHTTP_ACCESS_TYPE_DEFAULT_PROXY = 0;
constexpr DWORD WINHTTP_ACCESS_TYPE_NO_PROXY = 1;
constexpr DWORD WINHTTP_ACCESS_TYPE_NAMED_PROXY = 3;

// Options of WinHttpSetOption: time-outs (4-byte milliseconds; 0 and INFINITE mean no
// time-out) on a session or a request, and the proxy (WINHTTP_PROXY_INFO) of a request.
constexpr DWORD WINHTTP_OPTION_RESOLVE_TIMEOUT = 2;
constexpr DWORD WINHTTP_OPTION_CONNECT_TIMEOUT = 3;
constexpr DWORD WINHTTP_OPTION_SEND_TIMEOUT = 5;
constexpr DWORD WINHTTP_OPTION_RECEIVE_TIMEOUT = 6;
constexpr DWORD WINHTTP_OPTION_PROXY = 38;

// Flags of WinHttpOpenRequest.
constexpr DWORD WINHTTP_FLAG_REFRESH = 0x00000100;
constexpr DWORD WINHTTP_FLAG_SECURE = 0x00800000;

// Information levels of WinHttpQueryHeaders (only the numeric status code is offered).
constexpr DWORD WINHTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD WINHTTP_QUERY_FLAG_NUMBER = 0x20000000;

// Credentials of WinHttpSetCredentials.
constexpr DWORD WINHTTP_AUTH_TARGET_SERVER = 0;
constexpr DWORD WINHTTP_AUTH_TARGET_PROXY = 1;
constexpr DWORD WINHTTP_AUTH_SCHEME_BASIC = 1;

// Options of WinHttpGetProxyForUrl.
constexpr DWORD WINHTTP_AUTOPROXY_AUTO_DETECT = 1;
constexpr DWORD WINHTTP_AUTOPROXY_CONFIG_URL = 2;
constexpr DWORD WINHTTP_AUTO_DETECT_TYPE_DHCP = 1;
constexpr DWORD WINHTTP_AUTO_DETECT_TYPE_DNS_A = 2;

// WinHTTP's error codes.
constexpr DWORD ERROR_WINHTTP_TIMEOUT = 12002;
constexpr DWORD ERROR_WINHTTP_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_WINHTTP_INVALID_URL = 12005;
constexpr DWORD ERROR_WINHTTP_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_WINHTTP_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_WINHTTP_INVALID_OPTION = 12009;
constexpr DWORD ERROR_WINHTTP_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_WINHTTP_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_WINHTTP_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_WINHTTP_CONNECTION_ERROR = 12030;
constexpr DWORD ERROR_WINHTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_WINHTTP_SECURE_FAILURE = 12175;
constexpr DWORD ERROR_WINHTTP_AUTODETECTION_FAILED = 12180;

struct WINHTTP_PROXY_INFO {
  DWORD dwAccessType;
  WCHAR* lpszProxy;        // "host[:port]", or entries "scheme=host:port" split by ';'
  WCHAR* lpszProxyBypass;  // entries split by ';': "<local>" (names without '.') or patterns with '*'
};

struct WINHTTP_AUTOPROXY_OPTIONS {
  DWORD dwFlags;
  DWORD dwAutoDetectFlags;
  const WCHAR* lpszAutoConfigUrl;
  void* lpvReserved;
  DWORD dwReserved;
  BOOL fAutoLogonIfChallenged;
};

// A session: the agent, the access type (NO_PROXY, NAMED_PROXY with proxy and bypass;
// DEFAULT_PROXY finds no system proxy and goes direct) and default time-outs (resolve
// none, connect 60 s, send and receive 30 s). Asynchronous flags are refused (87).
WINPLAT_API HINTERNET WinHttpOpen(const WCHAR* agent, DWORD accessType, const WCHAR* proxy,
                                  const WCHAR* proxyBypass, DWORD flags);
// A connection of a session to a server; port 0 is the scheme's default.
WINPLAT_API HINTERNET WinHttpConnect(HINTERNET session, const WCHAR* server, INTERNET_PORT port,
                                     DWORD reserved);
// A request of a connection; the target is sent as it is (a missing leading '/' is
// added, as HTTP requires). Only the default version and no accept types are offered.
WINPLAT_API HINTERNET WinHttpOpenRequest(HINTERNET connect, const WCHAR* verb, const WCHAR* target,
                                         const WCHAR* version, const WCHAR* referrer,
                                         const WCHAR** acceptTypes, DWORD flags);
// Sets an option (see above) on a session or a request.
WINPLAT_API BOOL WinHttpSetOption(HINTERNET handle, DWORD option, void* buffer, DWORD length);
// Credentials of a request; only Basic credentials for the proxy are offered.
WINPLAT_API BOOL WinHttpSetCredentials(HINTERNET request, DWORD target, DWORD scheme,
                                       const WCHAR* user, const WCHAR* password, void* params);
// Sends the request with `optional` as the first part of a body of totalLength bytes;
// extra headers are refused (87). With the whole body given, the request goes out now.
WINPLAT_API BOOL WinHttpSendRequest(HINTERNET request, const WCHAR* headers, DWORD headersLength,
                                    void* optional, DWORD optionalLength, DWORD totalLength,
                                    uintptr_t context);
// Adds body bytes; the write that completes the body sends the request.
WINPLAT_API BOOL WinHttpWriteData(HINTERNET request, const void* data, DWORD length,
                                  DWORD* written);
// Waits for the answer's headers.
WINPLAT_API BOOL WinHttpReceiveResponse(HINTERNET request, void* reserved);
// WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER into a 4-byte buffer.
WINPLAT_API BOOL WinHttpQueryHeaders(HINTERNET request, DWORD infoLevel, const WCHAR* name,
                                     void* buffer, DWORD* bufferLength, DWORD* index);
// The body bytes ready to read, waiting (within the receive time-out) while none are;
// 0 at the end of the body.
WINPLAT_API BOOL WinHttpQueryDataAvailable(HINTERNET request, DWORD* available);
// Reads up to `count` body bytes; *read 0 at the end.
WINPLAT_API BOOL WinHttpReadData(HINTERNET request, void* buffer, DWORD count, DWORD* read);
// Closes a session, connection or request handle.
WINPLAT_API BOOL WinHttpCloseHandle(HINTERNET handle);
// The proxy for a URL, from the process's proxy resolver (see winplat::SetProxyResolver).
// The strings of *info are allocated with GlobalAlloc; the caller frees them with
// GlobalFree. Without a resolver no proxy is ever found (12180).
WINPLAT_API BOOL WinHttpGetProxyForUrl(HINTERNET session, const WCHAR* url,
                                       WINHTTP_AUTOPROXY_OPTIONS* options,
                                       WINHTTP_PROXY_INFO* info);

namespace winplat {

// What a resolver answers: true with the proxy and bypass texts, or false with a Win32
// error for WinHttpGetProxyForUrl to fail with.
using ProxyResolver = std::function<bool(const std::u16string& url,
                                         const WINHTTP_AUTOPROXY_OPTIONS& options,
                                         std::u16string* proxy, std::u16string* bypass,
                                         DWORD* error)>;

// Installs the process's proxy resolver (automatic detection and configuration scripts
// have no stand-in); an empty one restores the default, which finds no proxy.
WINPLAT_API void SetProxyResolver(ProxyResolver resolver);

}  // namespace winplat

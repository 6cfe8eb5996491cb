// KORB_WinHttpClient is the ratings client's HTTP transport over WinHTTP. A ratings-server
// connection makes one client per request: Initialize opens the session and the
// connection to the server and reads the proxy settings of "connections\proxy"; Send
// performs one GET or POST, choosing the request's proxy (automatic detection, an
// automatic-configuration URL, or the manual proxy with Basic credentials), requires
// status 200 and reads the whole answer, up to a bound, into a byte buffer. A client is
// made, used and destroyed by one thread; Initialize alone takes its lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "vnLib/ByteBuffer.h"
#include "vnLib/CriticalSection.h"
#include "winplat/types.h"
#include "winplat/winhttp.h"

// The result of an answer whose status is not 200, or that gave no status at all.
inline constexpr HRESULT KORB_E_HTTP_STATUS = static_cast<HRESULT>(0x8004016C);

class KORB_WinHttpClient {
 public:
  enum class Method { kGet, kPost };

  // Bounds of every request: the time-out of each phase (resolve, connect, send, receive)
  // in milliseconds (0 keeps WinHTTP's own, INFINITE means none), and the largest answer.
  struct Limits {
    uint32_t timeoutMs;
    uint32_t maxAnswerBytes;
  };
  // The bounds the build configured.
  static Limits DefaultLimits();

  KORB_WinHttpClient() : KORB_WinHttpClient(DefaultLimits()) {}
  explicit KORB_WinHttpClient(const Limits& limits);
  // CloseAll, then the members.
  ~KORB_WinHttpClient();
  KORB_WinHttpClient(const KORB_WinHttpClient&) = delete;
  KORB_WinHttpClient& operator=(const KORB_WinHttpClient&) = delete;

  // Opens the session and the connection to host:port (TLS when `secure`) and reads the
  // proxy settings (a failure there only turns every proxy off). S_OK, E_OUTOFMEMORY, or
  // the Win32 error of WinHttpOpen or WinHttpConnect as an HRESULT.
  HRESULT Initialize(const char16_t* host, uint16_t port, bool secure);

  // One request of `path` (a POST carries `data`); S_OK with the whole answer in `out`,
  // KORB_E_HTTP_STATUS for another status, E_INVALIDARG for a null path, the Win32 error
  // of a failed call as an HRESULT (out emptied when the body could not be read), or
  // HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE) (out emptied) past the answer bound.
  HRESULT Send(Method method, const char16_t* path, const uint8_t* data, uint32_t length,
               vnLib::CByteBuffer* out);

  // Closes every request, then the connection and the session. Always S_OK.
  HRESULT CloseAll();

 private:
  // Marks a request handle as open and this client's.
  struct RequestRecord {};

  HRESULT Connect();
  HRESULT ReadProxySettings();
  HRESULT OpenRequest(const char16_t* verb, const char16_t* path, const uint8_t* data,
                      uint32_t length, HINTERNET* out);
  HRESULT ApplyProxy(HINTERNET request);
  // Sets a proxy that WinHttpGetProxyForUrl found with `options`: S_OK when set, S_FALSE
  // when none was found, the Win32 error when it could not be set.
  HRESULT ApplyFoundProxy(HINTERNET request, const std::u16string& url,
                          WINHTTP_AUTOPROXY_OPTIONS& options);
  HRESULT ReceiveStatus(HINTERNET request, DWORD* status);
  HRESULT ReadBody(HINTERNET request, vnLib::CByteBuffer* out);
  void CloseRequest(HINTERNET request);
  bool FindRequest(HINTERNET request) const;

  bool useProxy_ = false;
  bool autoDetect_ = false;
  bool autoConfig_ = false;
  bool manualProxy_ = false;
  std::u16string host_;
  std::u16string agent_;
  std::u16string autoConfigUrl_;
  std::u16string password_;
  std::u16string username_;
  std::u16string proxyServer_;
  uint32_t proxyPort_ = 0;
  uint32_t port_ = 0;
  uint32_t timeout_ = 0;
  Limits limits_;
  vnLib::CCriticalSection lock_;
  HINTERNET openHandle_ = nullptr;
  HINTERNET connectHandle_ = nullptr;
  std::map<HINTERNET, std::unique_ptr<RequestRecord>> requests_;
  bool secure_ = false;
};

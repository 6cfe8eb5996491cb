// VoradaConnection is one thread's link to the ratings server: its host and port, the
// request targets the server expects (with the process-wide subscription part and the
// protocol version), and one request per fresh HTTP client. Lookups return the answer as
// text, downloads as a new buffer object. A connection is used by one thread; the
// subscription part is shared by the process and built once, safely under concurrent
// first use, retried by every request until it could be built.
#pragma once

#include <cstdint>
#include <string>

#include "Include/KORB_WinHttpClient.h"
#include "vnLib/Values.h"
#include "winplat/types.h"

class VoradaConnection {
 public:
  VoradaConnection();
  virtual ~VoradaConnection() = default;
  VoradaConnection(const VoradaConnection&) = delete;
  VoradaConnection& operator=(const VoradaConnection&) = delete;

  // "host" (port 80) or "host:port", split at the first ':'; the port is read as _wtoi
  // reads it and keeps its low 16 bits.
  void SetServer(const char16_t* server);

  // GET of `path` with `query`; a non-empty answer is appended to *answer.
  HRESULT LookupGet(const std::string& path, const std::string& query, bool secure,
                    std::string* answer);
  // POST of `body` to `path` with `referrer`; a non-empty answer is appended to *answer.
  HRESULT LookupPost(const std::string& path, const std::string& body, bool secure,
                     const std::string& referrer, std::string* answer);
  // GET of the file `path`: a new buffer object with the answer into *out (one reference),
  // S_OK with *out untouched for an empty answer, E_OUTOFMEMORY, or the request's failure.
  HRESULT Download(const std::string& path, vnLib::IBufferObject** out);

  const std::u16string& host() const { return host_; }
  uint16_t port() const { return static_cast<uint16_t>(port_); }

 private:
  // The request target of a request: see Request.
  static std::string RequestTarget(KORB_WinHttpClient::Method method, const std::string& path,
                                   const std::string& query, const std::string& referrer);
  HRESULT Request(const std::string& path, const std::string& query, bool secure,
                  KORB_WinHttpClient::Method method, const std::string& body,
                  vnLib::CByteBuffer* out, const std::string& referrer);

  std::u16string host_;
  uint32_t port_ = 80;
};

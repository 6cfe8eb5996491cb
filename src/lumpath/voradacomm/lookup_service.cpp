#include "voradacomm/lookup_service.h"

#include <new>

#include "frame/trace.h"
#include "winplat/sync.h"
#include "winplat/text.h"

VN_TRACE_UNIT(0xF316C82E, 0xB3DD, 0x4BB9, 0x8A, 0x4D, 0xC2, 0x1F, 0xDE, 0xD3, 0xE8, 0x94)

namespace lumpath {

LookupService::LookupService() { VN_TRACE_INFO(10); }

LookupService::~LookupService() { VN_TRACE_INFO(11); }

HRESULT LookupService::SetServer(const char16_t* server) {
  vnLib::CScopedLock hold(lock_);
  server_ = server != nullptr ? server : u"";
  return S_OK;
}

HRESULT LookupService::Lookup(ILookupRequest*, void*, bool) { return E_NOTIMPL; }

HRESULT LookupService::LookupAsync(ILookupRequest*, ILookupCallback*, uint32_t*, void*) {
  return E_NOTIMPL;
}

HRESULT LookupService::Reserved6(void*) {
  VN_TRACE_INFO(12);
  return E_NOTIMPL;
}

HRESULT LookupService::Reserved7() {
  VN_TRACE_INFO(13);
  return E_NOTIMPL;
}

HRESULT LookupService::Download(const char16_t* name, vnLib::IBufferObject** buffer) {
  VN_TRACE_INFO(14, name);
  VoradaConnection* connection = GetConnection();
  if (connection == nullptr) {
    VN_TRACE_ERROR(15);
    return E_FAIL;
  }
  return connection->Download(winplat::WideToCodePage(name, CP_ACP), buffer);
}

VoradaConnection* LookupService::GetConnection() {
  vnLib::CScopedLock hold(lock_);
  const uint32_t thread = GetCurrentThreadId();
  try {
    std::unique_ptr<VoradaConnection>& connection = connections_[thread];
    if (!connection) {
      connection = std::make_unique<VoradaConnection>();
      connection->SetServer(server_.c_str());
      VN_TRACE_INFO(16, thread);
    }
    return connection.get();
  } catch (const std::bad_alloc&) {
    VN_TRACE_ERROR(17, thread);
    connections_.erase(thread);
    return nullptr;
  }
}

HRESULT CreateLookupService(ILookupService** lookup) {
  *lookup = nullptr;
  auto* service = new (std::nothrow) LookupService();
  if (service == nullptr) {
    VN_TRACE_ERROR(18);
    return E_OUTOFMEMORY;
  }
  service->AddRef();
  *lookup = service;
  return S_OK;
}

}  // namespace lumpath

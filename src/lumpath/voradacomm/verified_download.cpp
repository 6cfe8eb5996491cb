#include "voradacomm/verified_download.h"

#include <new>
#include <stdexcept>

#include "filetrust/errors.h"
#include "filetrust/trust_manager.h"
#include "frame/ref_ptr.h"
#include "frame/trace.h"
#include "voradacomm/config_settings.h"
#include "voradacomm/private_folder.h"
#include "winplat/text.h"

VN_TRACE_UNIT(0xD3465352, 0x46CF, 0x4D16, 0x96, 0x84, 0x9D, 0x2C, 0xEA, 0x3A, 0xA0, 0x02)

namespace lumpath {
namespace {

// Downloads `name` into *buffer: S_OK with a non-empty buffer of at most `maxBytes`, or
// the failure.
HRESULT Fetch(ILookupService* lookup, const std::u16string& name, uint32_t maxBytes,
              CRefPtr<vnLib::IBufferObject>* buffer) {
  const HRESULT fetched = lookup->Download(RequestPath(name).c_str(), buffer->Receive());
  if (fetched < 0 || !*buffer || (*buffer)->GetSize() == 0) {
    VN_TRACE_ERROR(10, name, fetched);
    return fetched < 0 ? fetched : E_FAIL;
  }
  if ((*buffer)->GetSize() > maxBytes) {
    VN_TRACE_ERROR(11, name, (*buffer)->GetSize(), maxBytes);
    return kDownloadTooLarge;
  }
  VN_TRACE_INFO(12, name, (*buffer)->GetSize());
  return S_OK;
}

// Downloads `name` and stores it in the folder under the same name.
HRESULT FetchAndStore(ILookupService* lookup, const std::u16string& name, uint32_t maxBytes,
                      PrivateFolder& folder, CRefPtr<vnLib::IBufferObject>* buffer) {
  const HRESULT fetched = Fetch(lookup, name, maxBytes, buffer);
  if (fetched < 0) return fetched;
  vnLib::CByteBuffer* bytes = (*buffer)->GetByteBuffer();
  return folder.Store(name, bytes->GetBuffer(), bytes->GetSize());
}

// Proves the data file against the signed guard file: true when the trust manager accepts it.
bool Prove(const gfs::TrustSettings& trust, const std::u16string& signature,
           const std::u16string& guard, const std::u16string& data) {
  try {
    gfs::CTrustManager manager(trust);
    manager.addTrustedRoot();
    manager.addGuardFile(signature, guard);
    manager.verifyFile(data);
    return true;
  } catch (const gfs::file_io_error&) {
    VN_TRACE_WARNING(13);
  } catch (const gfs::file_not_trusted_error& error) {
    VN_TRACE_WARNING(14, error.what());
  } catch (const gfs::file_expired_error&) {
    VN_TRACE_WARNING(15);
  } catch (const gfs::securitylib_error&) {
    VN_TRACE_WARNING(16);
  } catch (const std::runtime_error& error) {
    VN_TRACE_WARNING(17, error.what());
  } catch (const std::bad_alloc&) {
    VN_TRACE_WARNING(18);
  } catch (...) {
    VN_TRACE_WARNING(19);
  }
  return false;
}

}  // namespace

HRESULT DownloadAndVerify(ILookupService* lookup, const std::u16string& name,
                          const gfs::TrustSettings& trust, std::string* content) {
  if (lookup == nullptr || !IsSafeName(name)) {
    VN_TRACE_ERROR(20, name);
    return E_INVALIDARG;
  }
  VN_TRACE_INFO(21, name);
  PrivateFolder folder;
  HRESULT result = folder.Create();
  if (result < 0) return result;
  const std::u16string guardName = name + u".grd";
  const std::u16string signatureName = name + u".sig";
  CRefPtr<vnLib::IBufferObject> guard, signature, data;
  result = FetchAndStore(lookup, guardName, kMaxTrustFileBytes, folder, &guard);
  guard.Release();
  if (result >= 0) {
    result = FetchAndStore(lookup, signatureName, kMaxTrustFileBytes, folder, &signature);
  }
  signature.Release();
  if (result >= 0) result = FetchAndStore(lookup, name, kMaxConfigFileBytes, folder, &data);
  if (result < 0) return result;
  if (!Prove(trust, folder.PathOf(signatureName), folder.PathOf(guardName),
             folder.PathOf(name))) {
    VN_TRACE_WARNING(22, name);
    return E_FAIL;
  }
  VN_TRACE_INFO(23, name);
  const vnLib::CByteBuffer* bytes = data->GetByteBuffer();
  content->assign(reinterpret_cast<const char*>(bytes->GetBuffer()), bytes->GetSize());
  return S_OK;
}

std::u16string RequestPath(const std::u16string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::u16string path;
  for (const unsigned char byte : winplat::WideToUtf8(name)) {
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                       byte == '_' || byte == '~';
    if (plain) {
      path += static_cast<char16_t>(byte);
    } else {
      path += u'%';
      path += static_cast<char16_t>(kHex[byte >> 4]);
      path += static_cast<char16_t>(kHex[byte & 0xF]);
    }
  }
  return path;
}

}  // namespace lumpath

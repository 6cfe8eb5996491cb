// Owning holders of OpenSSL objects for the server's sources, and the shared form of a
// certificate that several COM objects refer to. One thread at a time per holder.
#pragma once

#include <openssl/x509.h>

#include <memory>

namespace capicom {

template <typename T, void (*Free)(T*)>
struct OpenSslFree {
  void operator()(T* object) const { Free(object); }
};
template <typename T, void (*Free)(T*)>
using OpenSslPtr = std::unique_ptr<T, OpenSslFree<T, Free>>;

using SharedCertificate = std::shared_ptr<X509>;

// A new reference to certificate; null when it is null or cannot be referenced.
inline SharedCertificate ShareCertificate(X509* certificate) {
  if (certificate == nullptr || X509_up_ref(certificate) != 1) return nullptr;
  return SharedCertificate(certificate, X509_free);
}

}  // namespace capicom

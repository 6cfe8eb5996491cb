#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fstream>
#include <stdexcept>

#include "kit_internal.h"
#include "test_pki.h"

namespace testpki {
namespace {

using internal::check;

void freeBio(BIO* bio) { BIO_free_all(bio); }

template <typename Bytes>
void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (!file.flush()) throw std::runtime_error("test PKI: cannot write " + path);
}

}  // namespace

std::vector<uint8_t> toDer(const Certificate& certificate) {
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate.get(), &der);
  check(length > 0, "encode certificate");
  std::vector<uint8_t> bytes(der, der + length);
  OPENSSL_free(der);
  return bytes;
}

std::string toPem(const Certificate& certificate) {
  internal::Owned<BIO, freeBio> text(BIO_new(BIO_s_mem()));
  check(text != nullptr && PEM_write_bio_X509(text.get(), certificate.get()) == 1,
        "PEM certificate");
  char* data = nullptr;
  const long length = BIO_get_mem_data(text.get(), &data);
  return std::string(data, static_cast<size_t>(length));
}

std::string toBase64(const std::vector<uint8_t>& bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                     static_cast<int>(bytes.size()));
  check(length >= 0, "base64");
  text.resize(static_cast<size_t>(length));
  return text;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  writeBytes(path, bytes);
}

void writeFile(const std::string& path, const std::string& text) { writeBytes(path, text); }

}  // namespace testpki

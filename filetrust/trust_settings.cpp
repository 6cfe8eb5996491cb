/*
 * Decodes the built-in values into one TrustSettings object that builtinTrustSettings hands out by
 * reference. A root text that does not decode shows as an empty rootCertificate.
 */
#include "filetrust/trust_settings.h"

#include <openssl/evp.h>

#include <cstring>

#include "filetrust/scoped_handle.h"
#include "filetrust/trust_settings_values.h"

namespace gfs {
namespace {

// The bytes of a base64 text; empty when the text does not decode.
std::vector<uint8_t> decodeBase64(const char* text) {
  const size_t length = std::strlen(text);
  // Four characters give three bytes, and the extra 3 cover a remainder: 8 characters reserve 9
  // bytes.
  std::vector<uint8_t> bytes(length / 4 * 3 + 3);
  const CScopedHandle<EVP_ENCODE_CTX> context(EVP_ENCODE_CTX_free, EVP_ENCODE_CTX_new());
  if (!context) return {};
  EVP_DecodeInit(context.get());
  int written = 0;
  int tail = 0;
  // The update returns 0 at the end of the data and 1 when more may follow, so only a negative
  // result is a failure; the final call must return 1.
  if (EVP_DecodeUpdate(context.get(), bytes.data(), &written,
                       reinterpret_cast<const unsigned char*>(text),
                       static_cast<int>(length)) < 0 ||
      EVP_DecodeFinal(context.get(), bytes.data() + written, &tail) != 1) {
    return {};
  }
  bytes.resize(static_cast<size_t>(written + tail));
  return bytes;
}

TrustSettings makeBuiltinSettings() {
  TrustSettings settings;
  settings.rootCertificate = decodeBase64(builtin::kRootCertificateBase64);
  settings.rootSerial.assign(builtin::kRootSerial,
                             builtin::kRootSerial + builtin::kRootSerialLength);
  settings.organisation = builtin::kOrganisation;
  settings.rootCaName = builtin::kRootCaName;
  settings.codeSigningCaName = builtin::kCodeSigningCaName;
  settings.signingUnit = builtin::kSigningUnit;
  return settings;
}

}  // namespace

const TrustSettings& builtinTrustSettings() {
  static const TrustSettings settings = makeBuiltinSettings();
  return settings;
}

}  // namespace gfs

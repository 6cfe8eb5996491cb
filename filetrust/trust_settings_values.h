// The raw values behind builtinTrustSettings(), generated from the build's settings into
// one source file. Constant data; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gfs::builtin {

// Base64 body of the trusted root certificate's PEM form.
extern const char kRootCertificateBase64[];
extern const uint8_t kRootSerial[];
extern const size_t kRootSerialLength;
extern const char16_t kOrganisation[];
extern const char16_t kRootCaName[];
extern const char16_t kCodeSigningCaName[];
extern const char16_t kSigningUnit[];

}  // namespace gfs::builtin

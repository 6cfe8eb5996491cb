// DownloadAndVerify fetches one configuration file of the ratings server with its guard
// file (name + ".grd", an INI list of SHA-1 values) and the guard's detached PKCS #7
// signature (name + ".sig"), in that order, stores the three in a private temporary
// folder, proves the file with the file-trust component against the trust settings given,
// and hands back the bytes that were proved. Each download is bounded before it is
// stored; the folder and its files are gone when the call returns. One thread.
#pragma once

#include <cstdint>
#include <string>

#include "filetrust/trust_settings.h"
#include "voradacomm/lookup_interfaces.h"
#include "winplat/types.h"

namespace lumpath {

// The largest guard file or signature accepted, in bytes.
inline constexpr uint32_t kMaxTrustFileBytes = VN_RATINGS_MAX_TRUST_FILE_BYTES;
// The largest configuration file accepted, in bytes.
inline constexpr uint32_t kMaxConfigFileBytes = VN_RATINGS_MAX_CONFIG_FILE_BYTES;
// The failure of a download beyond its bound.
inline constexpr HRESULT kDownloadTooLarge = HRESULT_FROM_WIN32(223);  // ERROR_FILE_TOO_LARGE

// S_OK with the file's bytes in *content. E_INVALIDARG for a null service or a name that
// is not safe (IsSafeName); a download's failure, E_FAIL for an empty one and
// kDownloadTooLarge beyond its bound (the later downloads are not made); the failure to
// make the folder or store a file; E_FAIL when the proof fails.
HRESULT DownloadAndVerify(ILookupService* lookup, const std::u16string& name,
                          const gfs::TrustSettings& trust, std::string* content);

// The name as a request path: every byte of its UTF-8 form other than a letter, a digit,
// '-', '.', '_' or '~' written as %XX.
std::u16string RequestPath(const std::u16string& name);

}  // namespace lumpath

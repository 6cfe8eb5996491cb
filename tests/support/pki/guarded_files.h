// Guard files and their signatures as the ratings server serves them beside each file:
// a guard file lists a file's SHA-1 under "[File-<name>]", and its detached PKCS #7
// signature is made by a chain's signer, carrying the signer and intermediate
// certificates, at a chosen signing time. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_pki.h"

namespace testpki {

// 2024-01-01T00:00:00Z, within the kit's default validity period.
constexpr int64_t kGuardSigningTime = 1704067200;

// "[File-<fileName>]\r\nSHA1=<40 lowercase hexadecimal digits of data's SHA-1>\r\n".
std::string guardFor(const std::string& fileName, const std::string& data);

// The detached signature of guard by chain's signer at signingTime.
std::vector<uint8_t> signGuard(const std::string& guard, const Chain& chain,
                               int64_t signingTime = kGuardSigningTime);

}  // namespace testpki

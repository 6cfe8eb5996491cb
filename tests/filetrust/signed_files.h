// Helpers of the signature tests: guard-file texts, the SHA-1 digits the reports show,
// certificate names as the component writes them, and what a failed call threw.
#pragma once

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "filetrust/certificate.h"
#include "filetrust/errors.h"
#include "filetrust/sha1.h"
#include "test_pki.h"

namespace filetrust_test {

// 2024-01-01T00:00:00Z, within the kit's default validity period.
constexpr int64_t kSigningTime = 1704067200;

inline std::vector<uint8_t> bytesOf(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The 40 lowercase hexadecimal digits of the SHA-1 of bytes, as reports show them.
inline std::u16string sha1Digits(const std::string& bytes) {
  gfs::CSha1 value;
  value.calc(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::basic_ostringstream<char16_t> digits;
  digits << value;
  return digits.str();
}

// A guard file that lists data under baseName.
inline std::string guardListing(const std::string& baseName, const std::string& data) {
  const std::u16string digits = sha1Digits(data);
  return "[File-" + baseName + "]\r\nSHA1=" + std::string(digits.begin(), digits.end()) + "\r\n";
}

// A detached signature over content at signingTime that carries certificates.
inline std::vector<uint8_t> signDetached(const std::string& content, const testpki::Issued& signer,
                                         std::vector<testpki::Certificate> certificates,
                                         int64_t signingTime = kSigningTime) {
  testpki::SignOptions options;
  options.signingTime = signingTime;
  options.certificates = std::move(certificates);
  return testpki::sign(bytesOf(content), signer, options);
}

// The subject of a certificate as the component's messages name it.
inline std::u16string nameOf(const testpki::Issued& issued) {
  return gfs::CCert(issued.certificate.get()).getLdapNameString();
}

// What a call threw: the exception's type and wide text ("none" when it returned).
struct Failure {
  std::string kind;
  std::u16string text;
};

template <typename Call>
Failure failureOf(Call&& call) {
  try {
    call();
  } catch (const gfs::gfsruntime_error& e) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    Failure failure{demangled != nullptr ? demangled : typeid(e).name(), e.wideWhat()};
    std::free(demangled);
    return failure;
  }
  return {"none", u""};
}

}  // namespace filetrust_test

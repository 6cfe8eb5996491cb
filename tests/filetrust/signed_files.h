// Helpers of the signature tests: guard-file texts, the SHA-1 digits the reports show,
// certificate names as the component writes them, and what a failed call threw, in this
// process or in a child process whose time is bounded.
#pragma once

#include <cxxabi.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "child_process.h"
#include "filetrust/certificate.h"
#include "filetrust/errors.h"
#include "filetrust/sha1.h"
#include "test_pki.h"
#include "winplat/text.h"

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

// What call threw in a child process, and how far the child's peak memory grew during the
// call. A child that does not end within timeout is killed: kind "hung".
struct ChildOutcome {
  Failure failure;
  long peakGrowthKiB = 0;
};

inline long peakMemoryKiB() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

template <typename Call>
ChildOutcome outcomeInChild(Call call, std::chrono::milliseconds timeout) {
  vntest::ChildProcess child([&](vntest::ChildChannel& channel) {
    const long before = peakMemoryKiB();
    const Failure failure = failureOf(call);
    channel.Report(std::to_string(peakMemoryKiB() - before));
    channel.Report(failure.kind);
    // The text as hexadecimal UTF-8, so that line ends in it survive the line channel.
    std::string hex;
    for (unsigned char byte : winplat::WideToUtf8(failure.text)) {
      static constexpr char kDigits[] = "0123456789abcdef";
      hex += {kDigits[byte >> 4], kDigits[byte & 0xF]};
    }
    channel.Report(hex);
    return 0;
  });
  const std::optional<std::string> growth = child.NextReport(timeout);
  const std::optional<std::string> kind = child.NextReport(timeout);
  const std::optional<std::string> hex = child.NextReport(timeout);
  if (!growth || !kind || !hex) return {{"hung", u""}, 0};
  child.Join(timeout);
  std::string text;
  for (size_t i = 0; i + 1 < hex->size(); i += 2) {
    text.push_back(static_cast<char>(std::stoi(hex->substr(i, 2), nullptr, 16)));
  }
  return {{*kind, winplat::Utf8ToWide(text)}, std::stol(*growth)};
}

}  // namespace filetrust_test

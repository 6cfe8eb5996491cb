#include "trust_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <openssl/evp.h>

#include "test_chain.h"
#include "winplat/text.h"

namespace fuzz {
namespace {

constexpr char kRoot[] = "/root.der";
constexpr char kGuard[] = "/guard.ini";
constexpr char kData[] = "/data.bin";
constexpr char kDataText[] = "data vouched for by the guard file\n";

// Lowercase hexadecimal SHA-1 of text.
std::string Sha1Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr)) std::abort();
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "missing fuzz fixture %s (run fuzz_seeds)\n", path.c_str());
    std::abort();
  }
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

const TrustFixture& LoadTrustFixture() {
  static const TrustFixture fixture = [] {
    const char* folder = std::getenv("VN_FUZZ_FIXTURES");
    if (!folder) {
      std::fprintf(stderr, "VN_FUZZ_FIXTURES names no folder\n");
      std::abort();
    }
    const std::string base = folder;
    TrustFixture loaded;
    const testpki::ChainNames names = filetrust_test::testChainNames();
    loaded.settings = {ReadWhole(base + kRoot),
                       names.rootSerial,
                       filetrust_test::wide(names.organisation),
                       filetrust_test::wide(names.rootCaName),
                       filetrust_test::wide(names.codeSigningCaName),
                       filetrust_test::wide(names.signingUnit)};
    loaded.guardFile = winplat::Utf8ToWide(base + kGuard);
    loaded.dataFile = winplat::Utf8ToWide(base + kData);
    return loaded;
  }();
  return fixture;
}

std::vector<uint8_t> MakeTrustFixture(const std::string& folder) {
  const testpki::Chain chain = testpki::makeChain(filetrust_test::testChainNames());
  testpki::writeFile(folder + kRoot, testpki::toDer(chain.root.certificate));
  testpki::writeFile(folder + kData, std::string(kDataText));
  const std::string guard = "[File-data.bin]\r\nSHA1=" + Sha1Hex(kDataText) + "\r\n";
  testpki::writeFile(folder + kGuard, guard);
  testpki::SignOptions options;
  options.signingTime = testpki::kDefaultNotBefore + 86400;
  options.certificates = testpki::carriedCertificates(chain);
  return testpki::sign(std::vector<uint8_t>(guard.begin(), guard.end()), chain.signer, options);
}

}  // namespace fuzz

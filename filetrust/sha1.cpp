/*
 * Holds a 20-byte SHA-1 value with a flag telling whether it is set, and fills it from raw bytes,
 * hex digits, a buffer or a file. Both computing calc paths first run applyProviderChoice, which
 * may throw when a registered provider is required, and then feed a ToolkitDigest that wraps one
 * OpenSSL computation. The toolkit's result reaches digest_ only in finish, and isSet_ is raised
 * after it. Comparison and get rest on that flag, while the stream output prints the bytes
 * regardless.
 */
#include "filetrust/sha1.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "filetrust/errors.h"
#include "filetrust/file_descriptor.h"
#include "filetrust/regular_file.h"
#include "filetrust/scoped_handle.h"
#include "filetrust/sha1_provider.h"
#include "filetrust/text_conversion.h"
#include "filetrust/toolkit_status.h"
#include "winplat/format.h"

namespace gfs {
namespace {

constexpr char16_t kFileLabel[] = u"CSha1::calc()1";
constexpr char16_t kDigestLabel[] = u"CSha1::calc()2";
// Large enough that the system calls of a read cost little beside the digest.
constexpr size_t kFileBlock = 256 * 1024;

// The toolkit's SHA-1 algorithm, looked up once for the process (null when it has none).
const EVP_MD* sha1Algorithm() {
  // A null result is cached as well, so a failed lookup is not tried again. Initialisation of a
  // local static is thread-safe in C++, so concurrent first calls fetch once.
  static const CScopedHandle<EVP_MD> algorithm(EVP_MD_free, EVP_MD_fetch(nullptr, "SHA1", nullptr));
  return algorithm.get();
}

// One SHA-1 computation of the toolkit; the algorithm object goes on every path, and the
// output is written only when the digest is complete.
class ToolkitDigest {
 public:
  // When a step throws, the destructor of this class does not run, but context_ is already built
  // and frees the OpenSSL context.
  ToolkitDigest() {
    context_.reset(EVP_MD_CTX_new());
    if (!context_) throwToolkitFailure(kDigestLabel, u"B_CreateAlgorithmObject()");
    const EVP_MD* algorithm = sha1Algorithm();
    if (algorithm == nullptr) throwToolkitFailure(kDigestLabel, u"B_SetAlgorithmInfo()");
    if (EVP_DigestInit_ex(context_.get(), algorithm, nullptr) != 1) {
      throwToolkitFailure(kDigestLabel, u"B_DigestInit()");
    }
  }

  void update(const void* data, size_t length) {
    if (EVP_DigestUpdate(context_.get(), data, length) != 1) {
      throwToolkitFailure(kDigestLabel, u"B_DigestUpdate()");
    }
  }

  void finish(uint8_t* digest) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The final call may write up to EVP_MAX_MD_SIZE bytes, so it gets a local buffer; the length
    // test keeps the 20-byte copy from taking bytes that were not produced.
    if (EVP_DigestFinal_ex(context_.get(), out, &length) != 1 || length != CSha1::kSize) {
      throwToolkitFailure(kDigestLabel, u"B_DigestFinal()");
    }
    std::memcpy(digest, out, CSha1::kSize);
  }

 private:
  CScopedHandle<EVP_MD_CTX> context_{EVP_MD_CTX_free};
};

// Accepts both cases: 'b' and 'B' give 11. A rejected character appears in the message as its code
// number, so 'g' reads as 103.
int hexDigitValue(char16_t digit) {
  if (digit >= u'0' && digit <= u'9') return digit - u'0';
  if (digit >= u'a' && digit <= u'f') return digit - u'a' + 10;
  if (digit >= u'A' && digit <= u'F') return digit - u'A' + 10;
  throw std::invalid_argument("CSha1::ConvertHexStringToBin(): " + std::to_string(digit) +
                              " is not a valid hex character.");
}

}  // namespace

CSha1::CSha1() : isSet_(false), digest_{} {}

CSha1::CSha1(const uint8_t* digest) : CSha1() { set(digest); }

CSha1::~CSha1() = default;

bool CSha1::operator==(const CSha1& other) const {
  if (this == &other) return true;
  if (isSet_ != other.isSet_) return false;
  return !isSet_ || std::memcmp(digest_, other.digest_, kSize) == 0;
}

bool CSha1::operator!=(const CSha1& other) const { return !(*this == other); }

bool CSha1::operator<(const CSha1& other) const {
  // With an unset side, only unset against set is less; two unset values give false both ways,
  // which agrees with operator== and keeps the order strict.
  if (!isSet_ || !other.isSet_) return !isSet_ && other.isSet_;
  return std::memcmp(digest_, other.digest_, kSize) < 0;
}

bool CSha1::operator<=(const CSha1& other) const { return *this < other || *this == other; }

bool CSha1::operator>(const CSha1& other) const { return !(*this <= other); }

bool CSha1::operator>=(const CSha1& other) const { return !(*this < other); }

bool CSha1::isSet() const { return isSet_; }

void CSha1::set(const uint8_t* digest) {
  if (digest == nullptr) {
    // Only the flag drops here; the old bytes stay in digest_ and operator<< would still print
    // them, unlike after clear.
    isSet_ = false;
    return;
  }
  std::memcpy(digest_, digest, kSize);
  isSet_ = true;
}

void CSha1::set(const std::u16string& hex) {
  if (hex.length() != 2 * kSize) {
    throw std::length_error(
        "CSha1::set(std::wstring): strSha1.length() must be 40 bytes long.");
  }
  // Digits go into a local buffer first, so a bad digit, found perhaps halfway, throws with the
  // old value intact.
  uint8_t digest[kSize];
  ConvertHexStringToBin(hex, digest);
  set(digest);
}

template <typename ProviderCalc>
void CSha1::applyProviderChoice(ProviderCalc computeWithProvider) {
  const CTalCryptSha1* provider = CTalCryptSha1::registered();
  if (provider == nullptr) return;
  if (provider->isRequired() && !provider->isLoaded()) {
    throw securitylib_error(u"TalCrypt not loaded");
  }
  if (provider->isLoaded()) {
    try {
      isSet_ = computeWithProvider(*provider);
    } catch (...) {
      // The provider's failure leaves the choice to the rules below.
    }
  }
  if (!isSet_ && provider->isRequired()) throw securitylib_error(u"TalCrypt hashing failed");
}

void CSha1::calc(const uint8_t* data, size_t length) {
  applyProviderChoice([&](const CTalCryptSha1& provider) {
    return provider.calc(data, length, digest_);
  });
  // Without a loaded provider, a throw from here on leaves the previous digest and flag as they
  // were, so isSet() after an exception may describe the older value.
  ToolkitDigest digest;
  digest.update(data, length);
  digest.finish(digest_);
  isSet_ = true;
}

void CSha1::calc(const std::u16string& fileName) {
  calc(fileName, std::numeric_limits<uint64_t>::max());
}

void CSha1::calc(const std::u16string& fileName, uint64_t sizeLimit) {
  applyProviderChoice([&](const CTalCryptSha1& provider) {
    return provider.calc(fileName, digest_);
  });
  std::string path;
  if (convertUtf16ToUtf8(fileName, path) != kUtfOk) {
    throw gfsruntime_error(kFileLabel, u"could not convert strFileName to multibyte.");
  }
  CRegularFile file;
  if (!file.open(path)) {
    throw file_io_error(
        winplat::FormatW(u"%s: failed to open %s, errno: %d", kFileLabel, fileName, errno));
  }
  // The check is made on the opened file, before any byte is hashed. The file's size then sets the
  // block: 100 bytes get a 100-byte block, 1 MiB gets 256 KiB, an empty file 1 byte.
  file.requireRegular(kFileLabel, fileName, sizeLimit);
  ToolkitDigest digest;
  // A small file needs no more than its size (and one byte to see its end).
  std::vector<uint8_t> block(std::max<uint64_t>(1, std::min<uint64_t>(file.size(), kFileBlock)));
  for (;;) {
    const ssize_t count = readFully(file.get(), block.data(), block.size());
    if (count < 0) {
      throw file_io_error(
          winplat::FormatW(u"%s: failed to read %s, errno: %d", kFileLabel, fileName, errno));
    }
    if (count == 0) break;
    digest.update(block.data(), static_cast<size_t>(count));
  }
  digest.finish(digest_);
  isSet_ = true;
}

void CSha1::get(uint8_t* out, size_t size) const {
  if (out == nullptr) throw std::invalid_argument("CSha1::get(): abySha1 must be non-NULL");
  if (size < kSize) {
    throw std::invalid_argument("CSha1::get(): iSha1Size must be >= " + std::to_string(kSize));
  }
  if (!isSet_) throw no_value_error(u"CSha1::get(): no SHA-1 value set.");
  std::memcpy(out, digest_, kSize);
}

void CSha1::clear() {
  isSet_ = false;
  std::memset(digest_, 0, kSize);
}

size_t CSha1::ConvertHexStringToBin(const std::u16string& hex, uint8_t* out) {
  // Halving rounds down, so 41 digits pass this test (41 / 2 = 20) and are refused by the parity
  // test below; 42 digits fail here.
  if (hex.length() / 2 > kSize) {
    throw std::length_error(
        "CSha1::ConvertHexStringToBin(): iBinSize must be <= strHex.length() / 2");
  }
  if (out == nullptr) {
    throw std::invalid_argument(
        "CSha1::ConvertHexStringToBin(): abyBin must point to non-NULL data.");
  }
  if (hex.length() % 2 != 0) {
    throw std::length_error("CSha1::ConvertHexStringToBin(): strHex.length() must be even.");
  }
  for (size_t i = 0; i < hex.length(); i += 2) {
    const int high = hexDigitValue(hex[i]);
    const int low = hexDigitValue(hex[i + 1]);
    // The first digit is the high half: "3f" becomes 3 << 4 | 15 = 63. Earlier bytes stay written
    // when a later digit throws.
    out[i / 2] = static_cast<uint8_t>(high << 4 | low);
  }
  return hex.length() / 2;
}

std::basic_ostream<char16_t>& operator<<(std::basic_ostream<char16_t>& stream,
                                         const CSha1& value) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  // Exactly 40 characters with no terminator, since write takes a count; byte 0x3f becomes '3'
  // then 'f'.
  char16_t text[2 * CSha1::kSize];
  for (size_t i = 0; i < CSha1::kSize; ++i) {
    text[2 * i] = kDigits[value.digest_[i] >> 4];
    text[2 * i + 1] = kDigits[value.digest_[i] & 0xF];
  }
  return stream.write(text, 2 * CSha1::kSize);
}

}  // namespace gfs

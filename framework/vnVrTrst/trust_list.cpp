#include "framework/vnVrTrst/trust_list.h"

#include <openssl/evp.h>

#include <array>
#include <cctype>
#include <fstream>
#include <memory>

#include "winplat/machine.h"

namespace vnvrtrst {
namespace {

constexpr size_t kHexDigits = 64;

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string Hex(const unsigned char* bytes, unsigned int length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return text;
}

// The list entry of one line: its leading value in lowercase, or empty.
std::string EntryOf(const std::string& line) {
  if (line.size() < kHexDigits) return {};
  std::string value = line.substr(0, kHexDigits);
  for (char& c : value) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (line.size() > kHexDigits && !std::isspace(static_cast<unsigned char>(line[kHexDigits]))) {
    return {};
  }
  return value;
}

bool Listed(const std::string& sha256) {
  std::ifstream list(TrustListPath());
  for (std::string line; std::getline(list, line);) {
    if (EntryOf(line) == sha256) return true;
  }
  return false;
}

}  // namespace

std::filesystem::path TrustListPath() { return winplat::MachinePath("trust/allow.list"); }

std::optional<std::string> FileSha256(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    return std::nullopt;
  }
  std::array<char, 64 * 1024> chunk;
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    if (EVP_DigestUpdate(context.get(), chunk.data(), static_cast<size_t>(in.gcount())) != 1) {
      return std::nullopt;
    }
  }
  if (in.bad()) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return std::nullopt;
  return Hex(digest, length);
}

Verdict CheckFile(const std::filesystem::path& file) {
  const std::optional<std::string> sha256 = FileSha256(file);
  if (!sha256) return Verdict::kUnreadable;
  return Listed(*sha256) ? Verdict::kTrusted : Verdict::kNotTrusted;
}

bool TrustFile(const std::filesystem::path& file) {
  const std::optional<std::string> sha256 = FileSha256(file);
  if (!sha256 || winplat::MachineFolder("trust").empty()) return false;
  std::ofstream list(TrustListPath(), std::ios::app);
  list << *sha256 << "  " << file.string() << '\n';
  return static_cast<bool>(list.flush());
}

}  // namespace vnvrtrst

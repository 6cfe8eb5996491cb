#include "filetrust/errors.h"

#include <climits>
#include <cuchar>
#include <cwchar>
#include <new>

#include "winplat/format.h"

namespace gfs {
namespace {

constexpr size_t kNarrowLimit = 511;
constexpr char kTranslationFailure[] =
    "failure translating the Unicode error string to multibyte.";

// The message in the current locale's multibyte form, cut at a character boundary so
// that at most kNarrowLimit bytes remain.
std::string toLocaleMultibyte(const std::u16string& wide) {
  std::string narrow;
  std::mbstate_t state{};
  char buffer[MB_LEN_MAX];
  for (char16_t unit : wide) {
    const size_t written = std::c16rtomb(buffer, unit, &state);
    if (written == static_cast<size_t>(-1)) return kTranslationFailure;
    if (narrow.size() + written > kNarrowLimit) break;
    narrow.append(buffer, written);
  }
  return narrow;
}

}  // namespace

gfsruntime_error::gfsruntime_error(const std::u16string& text)
    : std::runtime_error(""), wideMessage_(text) {}

gfsruntime_error::gfsruntime_error(const std::u16string& label, const std::u16string& text)
    : gfsruntime_error(label + u": " + text) {}

gfsruntime_error::gfsruntime_error(const std::u16string& label, const std::u16string& text,
                                   uint32_t status)
    : gfsruntime_error(winplat::FormatW(u"%s: %s failed: 0x%x", label, text, status)) {}

gfsruntime_error::~gfsruntime_error() = default;

const char* gfsruntime_error::what() const noexcept {
  if (narrowMessage_.empty() && !wideMessage_.empty()) {
    try {
      narrowMessage_ = toLocaleMultibyte(wideMessage_);
    } catch (const std::bad_alloc&) {
      return kTranslationFailure;
    }
  }
  return narrowMessage_.c_str();
}

const std::u16string& gfsruntime_error::wideWhat() const noexcept { return wideMessage_; }

}  // namespace gfs

lotsfile_error::lotsfile_error(const std::string& message, uint32_t code, uint32_t value1,
                               uint32_t value2)
    : std::runtime_error(message), code_(code), value1_(value1), value2_(value2) {}

#include "rules/ipv4.h"

#include <string>
#include <vector>

#include "rules/text_helpers.h"
#include "winplat/text.h"

namespace rules {
namespace {

constexpr size_t kMaxAddressLength = 19;
constexpr size_t kMaxPartLength = 3;
constexpr size_t kNetworkTextLimit = 256;

}  // namespace

uint32_t ParseIPv4(std::u16string_view text) {
  if (text.empty() || text.size() > kMaxAddressLength) return 0;
  const std::string ansi = WideToAnsi(text);
  if (ansi.size() > kMaxAddressLength) return 0;
  std::vector<std::string> parts;
  if (SplitAtDots(ansi, parts) != 4) return 0;
  // Through 64 bits, so negative and oversized parts shift and spill without overflow;
  // the address keeps the low 32 bits.
  uint64_t address = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (parts[i].size() > kMaxPartLength) return 0;
    const uint64_t part = static_cast<uint64_t>(int64_t{_wtoi(AnsiToWide(parts[i]).c_str())});
    address |= part << (8 * (3 - i));
  }
  return static_cast<uint32_t>(address);
}

bool ParseNetwork(std::string_view text, LocationEntry& entry) {
  if (text.size() >= kNetworkTextLimit) return false;
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  const uint32_t start = ParseIPv4(AnsiToWide(text.substr(0, slash)));
  const uint32_t mask = ParseIPv4(AnsiToWide(text.substr(slash + 1)));
  entry.RangeStart = start;
  entry.RangeEnd = start + ~mask;
  return true;
}

}  // namespace rules

#include "rules/ipv4.h"

#include <optional>
#include <string>
#include <vector>

#include "rules/text_helpers.h"
#include "winplat/text.h"

namespace rules {
namespace {

constexpr size_t kMaxAddressLength = 19;
constexpr size_t kMaxPartLength = 3;
constexpr size_t kNetworkTextLimit = 256;

// The address of a dotted text; nothing for a text ParseIPv4 rejects.
std::optional<uint32_t> ParseAddress(std::u16string_view text) {
  if (text.empty() || text.size() > kMaxAddressLength) return std::nullopt;
  const std::string ansi = WideToAnsi(text);
  if (ansi.size() > kMaxAddressLength) return std::nullopt;
  std::vector<std::string> parts;
  if (SplitAtDots(ansi, parts) != 4) return std::nullopt;
  // Through 64 bits, so negative and oversized parts shift and spill without overflow;
  // the address keeps the low 32 bits.
  uint64_t address = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (parts[i].size() > kMaxPartLength) return std::nullopt;
    const uint64_t part = static_cast<uint64_t>(int64_t{_wtoi(AnsiToWide(parts[i]).c_str())});
    address |= part << (8 * (3 - i));
  }
  return static_cast<uint32_t>(address);
}

}  // namespace

uint32_t ParseIPv4(std::u16string_view text) { return ParseAddress(text).value_or(0); }

bool ParseNetwork(std::string_view text, LocationEntry& entry) {
  if (text.size() >= kNetworkTextLimit) return false;
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  const std::optional<uint32_t> start = ParseAddress(AnsiToWide(text.substr(0, slash)));
  const std::optional<uint32_t> mask = ParseAddress(AnsiToWide(text.substr(slash + 1)));
  if (!start || !mask) return false;
  entry.RangeStart = *start;
  entry.RangeEnd = *start + ~*mask;
  return true;
}

}  // namespace rules

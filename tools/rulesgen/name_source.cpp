/*
 * Builds random host names, networks, URLs and weights as text from one 64-bit state. Below()
 * takes its draw from Next(), which advances that state, and Chance() and the text builders draw
 * through Below(). Adding, removing or reordering a draw in one builder therefore changes what
 * later calls return for the same seed.
 */
#include "tools/rulesgen/name_source.h"

#include <array>

namespace rulesgen {
namespace {

constexpr std::array<const char*, 12> kTopLevel = {"com",  "net", "org", "de",     "co.uk", "fr",
                                                   "info", "biz", "nl",  "com.au", "it",    "es"};
constexpr std::array<const char*, 10> kHostLabels = {"www",    "secure", "login", "mail", "shop",
                                                     "online", "my",     "app",   "m",    "static"};
// Labels with '*' come from a small pool, as in real lists (the index holds at most 2,047).
constexpr std::array<const char*, 12> kPatternLabels = {"img*",   "cdn*",   "www*",    "login*",
                                                        "*mail*", "*shop*", "static*", "m*",
                                                        "*pay*",  "api*",   "s*3",     "*-*"};
constexpr std::array<const char*, 8> kPaths = {"login",    "account", "signin", "home",
                                               "checkout", "verify",  "portal", "index.html"};

// Base-36 digits of `value`, so serial numbers make distinct labels.
std::string Base36(size_t value) {
  std::string digits;
  // Testing after the first digit makes 0 give "0" and not an empty string; 35 gives "z" and 36
  // gives "10".
  do {
    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36]);
    value /= 36;
  } while (value != 0);
  return digits;
}

}  // namespace

// The added 1 gives seed 0 a state of 1, since xorshift can't leave a state of 0.
NameSource::NameSource(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

uint64_t NameSource::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 7;
  state_ ^= state_ << 17;
  return state_;
}

// A bound of 0 returns before Next(), so it avoids a division by zero and leaves the sequence
// where it was.
size_t NameSource::Below(size_t bound) { return bound == 0 ? 0 : Next() % bound; }

// Uses one draw from 0 to 99, so 0 is never true and 100 or more is always true.
bool NameSource::Chance(unsigned percent) { return Below(100) < percent; }

std::string NameSource::Label() {
  static constexpr char kLetters[] = "etaoinshrdlucmfwypvbgkqjxz";
  const size_t length = 3 + Below(10);
  std::string label;
  for (size_t i = 0; i < length; ++i) {
    // The draw favours the common letters, as in real names.
    const size_t draw = Below(26);
    // The quadratic index crowds draws toward the front: 0 and 1 both give 'e', 13 gives 507 / 52
    // = 9, and 25 gives 1275 / 52 = 24, inside the table.
    label += kLetters[draw * (draw + 26) / 52];
  }
  return label;
}

std::string NameSource::DomainName(size_t serial) {
  return Label() + (Chance(30) ? "-" : "") + Base36(serial) + "." +
         kTopLevel[Below(kTopLevel.size())];
}

std::string NameSource::HostIn(const std::string& domain) {
  if (Chance(60)) return std::string(kHostLabels[Below(kHostLabels.size())]) + "." + domain;
  return Label() + "." + domain;
}

std::string NameSource::WildcardName(const std::string& domain) {
  switch (Below(4)) {
    case 0:
      return "*." + domain;
    case 1:
    case 2:
      return std::string(kPatternLabels[Below(kPatternLabels.size())]) + "." + domain;
    default:
      // This numeric form ignores `domain`.
      return std::to_string(Below(224) + 1) + "." + std::to_string(Below(256)) + ".*.*";
  }
}

std::string NameSource::Network() {
  static constexpr std::array<const char*, 3> kMasks = {"255.255.255.0", "255.255.0.0",
                                                        "255.255.255.128"};
  return std::to_string(Below(223) + 1) + "." + std::to_string(Below(256)) + "." +
         std::to_string(Below(256)) + ".0/" + kMasks[Below(kMasks.size())];
}

std::string NameSource::Url(const std::string& host) {
  std::string url =
      (Chance(50) ? "https://" : "http://") + host + "/" + kPaths[Below(kPaths.size())];
  // The ampersand is already escaped for markup, so escaping the result again would double it.
  if (Chance(30)) url += "?id=" + std::to_string(Below(100000)) + "&amp;lang=en";
  return url;
}

std::string NameSource::WeightText() {
  const long thousandths = static_cast<long>(Below(5001)) - 1000;
  const long whole = thousandths / 1000;
  const long fraction = (thousandths < 0 ? -thousandths : thousandths) % 1000;
  // Division truncates toward zero, so -250 has a whole part of 0 and needs its sign added here to
  // become "-0.250"; -1000 already carries it in "-1".
  std::string text = (thousandths < 0 && whole == 0 ? "-" : "") + std::to_string(whole) + ".";
  const std::string digits = std::to_string(fraction);
  // Zero padding keeps the place value: 45 thousandths becomes "0.045", not "0.45".
  return text + std::string(3 - digits.size(), '0') + digits;
}

}  // namespace rulesgen

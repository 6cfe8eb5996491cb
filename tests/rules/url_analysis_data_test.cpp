/*
 * Checks how a weight is reduced to one byte and how URL words are hashed, queued and sorted.
 * AddWeight puts hash and weight into PendingWeights, and Finalize fills the parallel Hashes and
 * Weights from there.
 */
#include "rules/url_analysis_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rules/super_fast_hash.h"

namespace rules {
namespace {

// (weight + 0.005f) * 100 in double precision, where 0.005f is 0.004999999888241291,
// truncated toward zero, low 8 bits.
TEST(WeightByteTest, Table) {
  struct Case {
    float weight;
    uint8_t stored;
  };
  // C++ leaves the cast of NaN, an infinity or 1e30 to an integer type undefined, so their result
  // of 0 has to come from WeightByte's own handling.
  const Case cases[] = {
      {0.125f, 12},   // 12.9999999888...
      {2.0f, 200},    // 200.4999999888...
      {3.0f, 44},     // 300 keeps its low 8 bits
      {-0.5f, 207},   // -49.5000000111... truncates to -49, two's complement 0xCF
      {2.56f, 0},     // 2.559999942779541 + 0.0049999998 -> 256.49999 -> 256
      {0.0f, 0},
      {1e30f, 0},     // beyond 2^62 every double is a multiple of 256
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 0},
      {-std::numeric_limits<float>::infinity(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(WeightByte(c.weight), c.stored) << c.weight;
}

TEST(CURLAnalysisDataTest, FinalizeSortsStablyAndKeepsTheQueue) {
  CURLAnalysisData data;
  data.AddWeight(u"zeta", 1.0f);
  data.AddWeight(u"alpha", 0.5f);
  data.AddWeight(u"zeta", 2.0f);  // a duplicate stays, after the first
  data.Finalize(-1);

  ASSERT_EQ(data.Hashes.size(), 3u);
  ASSERT_EQ(data.Weights.size(), 3u);
  const uint32_t zeta = SuperFastHash("zeta");
  const uint32_t alpha = SuperFastHash("alpha");
  // Hash order is not alphabetical, so the test works out which word comes first. Either way the
  // two zeta entries stay together, with 100 before 200 as they were added.
  const bool zetaFirst = zeta < alpha;
  const std::vector<uint32_t> hashes =
      zetaFirst ? std::vector<uint32_t>{zeta, zeta, alpha} : std::vector<uint32_t>{alpha, zeta, zeta};
  const std::vector<uint8_t> weights =
      zetaFirst ? std::vector<uint8_t>{100, 200, 50} : std::vector<uint8_t>{50, 100, 200};
  EXPECT_EQ(data.Hashes, hashes);
  EXPECT_EQ(data.Weights, weights);
  EXPECT_EQ(data.PendingWeights.size(), 3u);
}

TEST(CURLAnalysisDataTest, KeysAreHashedWithoutLowerCasing) {
  CURLAnalysisData data;
  data.AddWeight(u"Login", 1.0f);
  data.AddWeight(u"caf\u00E9", 1.0f);
  EXPECT_EQ(data.PendingWeights[0].first, SuperFastHash("Login"));
  // The key is narrowed to Windows-1252 before hashing, so U+00E9 counts as the single byte E9 and
  // not as two bytes of UTF-8.
  EXPECT_EQ(data.PendingWeights[1].first, SuperFastHash("caf\xE9"));
}

}  // namespace
}  // namespace rules

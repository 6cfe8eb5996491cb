#include "rules/url_analysis_data.h"

#include <algorithm>
#include <cmath>

#include "frame/trace.h"
#include "rules/pause.h"
#include "rules/super_fast_hash.h"
#include "rules/text_helpers.h"

VN_TRACE_UNIT(0x1b7f4c96, 0xd35e, 0x4a20, 0x8c, 0x6b, 0x93, 0x0e, 0xa4, 0x57, 0xf1, 0x2d);

namespace rules {
namespace {

constexpr size_t kWeightsBetweenPauses = 10;

}  // namespace

uint8_t WeightByte(float weight) {
  const double hundredths = (static_cast<double>(weight) + static_cast<double>(0.005f)) * 100.0;
  // From 2^62 on every double is a multiple of 256, so its low 8 bits are 0; below it the
  // integer part fits 64 bits.
  constexpr double kWhole = 4611686018427387904.0;
  if (!std::isfinite(hundredths) || std::fabs(hundredths) >= kWhole) return 0;
  return static_cast<uint8_t>(static_cast<int64_t>(hundredths));
}

void CURLAnalysisData::AddWeight(const std::u16string& key, float weight) {
  PendingWeights.emplace_back(SuperFastHash(WideToAnsi(key)), weight);
}

void CURLAnalysisData::Finalize(int32_t pause) {
  std::stable_sort(PendingWeights.begin(), PendingWeights.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  Hashes.resize(PendingWeights.size());
  Weights.resize(PendingWeights.size());
  size_t sincePause = 0;
  for (size_t j = 0; j < PendingWeights.size(); ++j) {
    if (++sincePause > kWeightsBetweenPauses) {
      Pause(pause);
      sincePause = 0;
    }
    Hashes[j] = PendingWeights[j].first;
    Weights[j] = WeightByte(PendingWeights[j].second);
    if (j > 0 && Hashes[j] == Hashes[j - 1]) {
      VN_TRACE_ERROR(10, "CURLAnalysisData::Finalize: duplicate key hash", Hashes[j]);
    }
  }
}

}  // namespace rules

// CURLAnalysisData, the URL-analysis rules: weights of hashed keys in a table sorted by
// hash, and the words. Keys are queued with their weights and turned into the table by
// Finalize. A plain value; one thread at a time.

#ifndef RULES_URL_ANALYSIS_DATA_H_
#define RULES_URL_ANALYSIS_DATA_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rules {

// A weight as the table stores it: the low 8 bits of the integer part of
// (weight + 0.005f) * 100 in double precision; 0 for a weight that is not finite.
uint8_t WeightByte(float weight);

class CURLAnalysisData {
 public:
  // Queues the key, hashed over its ANSI bytes, with its weight.
  void AddWeight(const std::u16string& key, float weight);

  // Builds `Hashes` and `Weights` from the queue, sorted by hash, pausing `pause` ms
  // after every eleven keys (none when negative). The queue is kept.
  void Finalize(int32_t pause);

  std::vector<uint32_t> Hashes;
  // One per hash: the key's weight in hundredths.
  std::vector<uint8_t> Weights;
  std::vector<std::u16string> Words;
  std::vector<std::pair<uint32_t, float>> PendingWeights;
};

}  // namespace rules

#endif  // RULES_URL_ANALYSIS_DATA_H_

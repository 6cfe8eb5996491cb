// The label trie of names with '*' and its flattened search form. A path from the top
// spells a name's labels from left to right; a node is identified within its list by the
// triple (Hash, ReverseHash, PatternIndex). Flattening writes the words other components
// of the product search. A plain value; one thread at a time.

#ifndef RULES_PATTERN_TRIE_H_
#define RULES_PATTERN_TRIE_H_

#include <cstdint>
#include <functional>
#include <vector>

namespace rules {

// One label of a name: hashes for a plain label; a pattern index for a label with '*'
// other than "*" itself; all zero for "*".
struct LabelTriple {
  uint32_t Hash = 0;
  uint32_t ReverseHash = 0;
  uint32_t PatternIndex = 0;
};

struct PatternNode {
  uint32_t Hash = 0;
  uint32_t ReverseHash = 0;
  uint32_t PatternIndex = 0;
  // Group of the name that created the node; 0 without a group.
  uint32_t GroupIndex = 0;
  bool HasPattern = false;
  // The name that created the node consists only of 0-9, '*' and '.'.
  bool Numeric = false;
  std::vector<PatternNode> Children;
  // Positions given by the last flattening.
  uint32_t RecordIndex = 0;
  uint32_t ChildBase = 0;
};

class PatternTrie {
 public:
  // Node-word bits and the exclusive limits of its fields.
  static constexpr uint32_t kLeaf = 0x80000000;
  static constexpr uint32_t kPatternMark = 0x4000;
  static constexpr uint32_t kMultiStar = 0x08000000;
  static constexpr uint32_t kNumeric = 0x10000000;
  static constexpr uint32_t kPatternIndexLimit = 2048;
  static constexpr uint32_t kChildBaseLimit = 65536;

  // Follows the labels from the top, creating the nodes that are missing with the given
  // group and numeric mark; existing nodes keep theirs.
  void Insert(const std::vector<LabelTriple>& labels, uint32_t groupIndex, bool numeric);

  // Writes the flattened form into `table`. False, the table left as it was, when a child
  // base would not fit its 16 bits. `isMultiStar` tells whether a pattern index names a
  // label with more than one '*'.
  bool Flatten(const std::function<bool(uint32_t)>& isMultiStar, std::vector<uint32_t>& table);

  // The top-level nodes.
  const std::vector<PatternNode>& Nodes() const { return nodes_; }

 private:
  std::vector<PatternNode> nodes_;
};

}  // namespace rules

#endif  // RULES_PATTERN_TRIE_H_

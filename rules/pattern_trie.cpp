#include "rules/pattern_trie.h"

#include <algorithm>

namespace rules {
namespace {

bool SameLabel(const PatternNode& node, const LabelTriple& label) {
  return node.Hash == label.Hash && node.ReverseHash == label.ReverseHash &&
         node.PatternIndex == label.PatternIndex;
}

PatternNode NewNode(const LabelTriple& label, uint32_t groupIndex, bool numeric) {
  PatternNode node;
  node.Hash = label.Hash;
  node.ReverseHash = label.ReverseHash;
  node.PatternIndex = label.PatternIndex;
  node.GroupIndex = groupIndex;
  node.HasPattern = label.PatternIndex != 0;
  node.Numeric = numeric;
  return node;
}

// Sorts every level by the two hashes; nodes with equal hashes keep their order.
void SortLevels(std::vector<PatternNode>& nodes) {
  std::stable_sort(nodes.begin(), nodes.end(), [](const PatternNode& a, const PatternNode& b) {
    return a.Hash != b.Hash ? a.Hash < b.Hash : a.ReverseHash < b.ReverseHash;
  });
  for (PatternNode& node : nodes) SortLevels(node.Children);
}

void GiveRecordIndexes(std::vector<PatternNode>& nodes, uint32_t& counter) {
  for (PatternNode& node : nodes) {
    node.RecordIndex = counter;
    counter += 3;
  }
}

// Places the subtrees of `nodes` depth first; false when a child base does not fit.
bool PlaceSubtrees(std::vector<PatternNode>& nodes, uint32_t& counter) {
  for (PatternNode& node : nodes) {
    if (node.Children.empty()) continue;
    if (counter >= PatternTrie::kChildBaseLimit) return false;
    node.ChildBase = counter++;
    GiveRecordIndexes(node.Children, counter);
    if (!PlaceSubtrees(node.Children, counter)) return false;
  }
  return true;
}

uint32_t NodeWord(const PatternNode& node, const std::function<bool(uint32_t)>& isMultiStar) {
  uint32_t word = node.Children.empty() ? PatternTrie::kLeaf | node.GroupIndex : node.ChildBase;
  if (node.HasPattern) {
    word |= (node.PatternIndex | PatternTrie::kPatternMark) << 16;
    if (isMultiStar(node.PatternIndex)) word |= PatternTrie::kMultiStar;
  }
  if (node.Numeric) word |= PatternTrie::kNumeric;
  return word;
}

void WriteRecords(const std::vector<PatternNode>& nodes,
                  const std::function<bool(uint32_t)>& isMultiStar, std::vector<uint32_t>& table) {
  for (const PatternNode& node : nodes) {
    table[node.RecordIndex] = node.Hash;
    table[node.RecordIndex + 1] = NodeWord(node, isMultiStar);
    table[node.RecordIndex + 2] = node.ReverseHash;
    if (node.Children.empty()) continue;
    table[node.ChildBase] = static_cast<uint32_t>(node.Children.size());
    WriteRecords(node.Children, isMultiStar, table);
  }
}

}  // namespace

void PatternTrie::Insert(const std::vector<LabelTriple>& labels, uint32_t groupIndex, bool numeric) {
  std::vector<PatternNode>* level = &nodes_;
  for (size_t i = 0; i < labels.size(); ++i) {
    const auto found = std::find_if(level->begin(), level->end(),
                                    [&](const PatternNode& node) { return SameLabel(node, labels[i]); });
    if (found != level->end()) {
      level = &found->Children;
      continue;
    }
    // A new node carries the rest of the labels as a chain below it.
    PatternNode head = NewNode(labels[i], groupIndex, numeric);
    PatternNode* tail = &head;
    for (size_t j = i + 1; j < labels.size(); ++j) {
      tail->Children.push_back(NewNode(labels[j], groupIndex, numeric));
      tail = &tail->Children.back();
    }
    level->push_back(std::move(head));
    return;
  }
}

bool PatternTrie::Flatten(const std::function<bool(uint32_t)>& isMultiStar, std::vector<uint32_t>& table) {
  SortLevels(nodes_);
  uint32_t counter = 1;
  GiveRecordIndexes(nodes_, counter);
  if (!PlaceSubtrees(nodes_, counter)) return false;
  std::vector<uint32_t> flattened(counter);
  flattened[0] = static_cast<uint32_t>(nodes_.size());
  WriteRecords(nodes_, isMultiStar, flattened);
  table = std::move(flattened);
  return true;
}

}  // namespace rules

/*
 * Keeps XML elements as a tree in which each node owns its children in a multimap sorted by name.
 * Path lookups are recursive: PathHead cuts off the first name, the map gives the children stored
 * under it, and the rest of the path goes on to them. FindChildren and GetValues follow every
 * branch that matches, DeleteChild only the first. The pointers FindChildren returns still belong
 * to the tree and are valid only as long as their nodes.
 */
#include "voradacomm/store_node.h"

#include <utility>

namespace lumpath {
namespace {

// The characters the C runtime's iswspace counts as white space: the Unicode White_Space
// set.
bool IsWhiteSpace(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// path split at its first "/": the head and, when there is a "/", the rest.
struct PathHead {
  // "a/b/c" splits into "a" and "b/c"; "a/" has an empty rest with hasRest true, which asks for a
  // child with an empty name. Both parts are views into the caller's path.
  explicit PathHead(std::u16string_view path) {
    const size_t slash = path.find(u'/');
    head = path.substr(0, slash);
    hasRest = slash != std::u16string_view::npos;
    if (hasRest) rest = path.substr(slash + 1);
  }
  std::u16string_view head;
  std::u16string_view rest;
  bool hasRest;
};

}  // namespace

StoreNode::StoreNode(std::u16string name) : name_(std::move(name)) {}

StoreNode::StoreNode(const StoreNode& other) { CopyFrom(other); }

StoreNode::~StoreNode() = default;

void StoreNode::SetAttribute(std::u16string_view name, std::u16string_view value) {
  attributes_.insert_or_assign(std::u16string(name), std::u16string(value));
}

bool StoreNode::HasAttribute(std::u16string_view name) const {
  return attributes_.find(name) != attributes_.end();
}

bool StoreNode::AddChild(std::unique_ptr<StoreNode> node) {
  if (node == nullptr) return false;
  // The key is a copy taken before the node is moved; later changes of the node's name do not
  // reach it.
  const std::u16string key = node->name_;
  children_.emplace(key, std::move(node));
  return true;
}

std::unique_ptr<StoreNode> StoreNode::RemoveChild(const StoreNode* node) {
  if (node == nullptr) return nullptr;
  auto entry = children_.lower_bound(node->name_);
  if (entry == children_.end() || entry->first != node->name_) return nullptr;
  for (; entry != children_.end(); ++entry) {
    // Nodes are told apart by address, since several children can share a name.
    if (entry->second.get() == node) {
      // The pointer is moved out first because erase destroys what the entry still owns.
      std::unique_ptr<StoreNode> removed = std::move(entry->second);
      children_.erase(entry);
      return removed;
    }
  }
  return nullptr;
}

bool StoreNode::DeleteChild(std::u16string_view path) {
  const PathHead split(path);
  const auto first = children_.lower_bound(split.head);
  if (first == children_.end() || first->first != split.head) return false;
  // There is no second try: if the first "a" has no "b", "a/b" gives false even when another "a"
  // has one.
  if (split.hasRest) return first->second->DeleteChild(split.rest);
  children_.erase(first);
  return true;
}

void StoreNode::DeleteChildren() { children_.clear(); }

bool StoreNode::SetName(std::u16string_view name) {
  std::u16string trimmed(name);
  Trim(trimmed);
  if (trimmed.empty()) return false;
  name_ = std::move(trimmed);
  return true;
}

void StoreNode::SetText(std::u16string_view text) { text_ = text; }

void StoreNode::Clear() {
  children_.clear();
  attributes_.clear();
  text_.clear();
}

void StoreNode::CopyFrom(const StoreNode& other) {
  if (&other == this) return;
  // Everything is copied before anything is replaced, so other may lie inside this tree.
  Children children;
  for (const auto& [key, child] : other.children_) {
    children.emplace_hint(children.end(), key, std::make_unique<StoreNode>(*child));
  }
  Attributes attributes = other.attributes_;
  std::u16string text = other.text_;
  std::u16string name = other.name_;
  // The old contents move into the locals and are destroyed on return, after the last use of
  // other.
  children_.swap(children);
  attributes_.swap(attributes);
  text_.swap(text);
  name_.swap(name);
}

size_t StoreNode::FindChildren(std::u16string_view path,
                               std::vector<const StoreNode*>* nodes) const {
  nodes->clear();
  AppendChildren(path, nodes);
  return nodes->size();
}

void StoreNode::AppendChildren(std::u16string_view path,
                               std::vector<const StoreNode*>* nodes) const {
  const PathHead split(path);
  const auto [begin, end] = children_.equal_range(split.head);
  for (auto entry = begin; entry != end; ++entry) {
    if (split.hasRest) {
      // Going down before the next sibling puts the matches under the first "a" ahead of those
      // under the second.
      entry->second->AppendChildren(split.rest, nodes);
    } else {
      nodes->push_back(entry->second.get());
    }
  }
}

size_t StoreNode::GetValues(std::u16string_view path,
                            std::vector<std::u16string>* values) const {
  values->clear();
  std::vector<const StoreNode*> nodes;
  FindChildren(path, &nodes);
  for (const StoreNode* node : nodes) {
    if (!node->text_.empty()) values->push_back(node->text_);
  }
  const size_t slash = path.rfind(u'/');
  const bool hasParent = slash != std::u16string_view::npos;
  const std::u16string_view attribute = hasParent ? path.substr(slash + 1) : path;
  // A path without "/" searches for children with an empty name here, not for attributes of this
  // node.
  FindChildren(hasParent ? path.substr(0, slash) : std::u16string_view(), &nodes);
  for (const StoreNode* node : nodes) {
    const auto found = node->attributes_.find(attribute);
    if (found != node->attributes_.end() && !found->second.empty()) {
      values->push_back(found->second);
    }
  }
  return values->size();
}

bool StoreNode::GetUniqueValue(std::u16string_view path, std::u16string* value) const {
  std::vector<std::u16string> values;
  // Two equal values still count as two and give false.
  if (GetValues(path, &values) != 1) return false;
  *value = std::move(values.front());
  return true;
}

bool StoreNode::FindAttribute(std::u16string_view name, std::u16string* value) const {
  value->clear();
  const auto found = attributes_.find(name);
  if (found == attributes_.end()) return false;
  *value = found->second;
  return true;
}

void Trim(std::u16string& text) {
  // The end goes first, so text of white space alone is already empty when the second loop starts.
  size_t end = text.size();
  while (end > 0 && IsWhiteSpace(text[end - 1])) --end;
  text.erase(end);
  size_t begin = 0;
  while (begin < text.size() && IsWhiteSpace(text[begin])) ++begin;
  text.erase(0, begin);
}

}  // namespace lumpath

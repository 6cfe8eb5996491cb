// StoreNode is a small in-memory tree of XML elements: each node has a name, a text, a
// set of attributes and any number of named child nodes, which it owns. Lookups take
// paths of child names joined by "/", relative to the node they are called on; a path
// never names that node itself. Children are ordered by name (ordinally, code unit by
// code unit), and children of one name keep the order in which they were added, so a
// parsed tree keeps document order among them. Names and values compare exactly. A tree
// has no lock: one thread at a time.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumpath {

class StoreNode {
 public:
  using Children = std::multimap<std::u16string, std::unique_ptr<StoreNode>, std::less<>>;
  using Attributes = std::map<std::u16string, std::u16string, std::less<>>;

  // A node with the name as given and nothing else.
  explicit StoreNode(std::u16string name = {});
  // A deep copy of other.
  StoreNode(const StoreNode& other);
  StoreNode& operator=(const StoreNode&) = delete;
  virtual ~StoreNode();

  // Creates or replaces the attribute.
  void SetAttribute(std::u16string_view name, std::u16string_view value);
  bool HasAttribute(std::u16string_view name) const;
  // Adds node as a child under its own name; false for a null node.
  bool AddChild(std::unique_ptr<StoreNode> node);
  // Unlinks node from the children and hands it back; null when node is null or is not
  // found from the first child of its name on.
  std::unique_ptr<StoreNode> RemoveChild(const StoreNode* node);
  // Deletes the first node at path (the first child of each name on the way); false when
  // there is none.
  bool DeleteChild(std::u16string_view path);
  // Deletes every child.
  void DeleteChildren();
  // Sets the name, trimmed; false, with the name unchanged, when nothing is left of it.
  bool SetName(std::u16string_view name);
  // Sets the text as given.
  void SetText(std::u16string_view text);
  // Deletes the children and empties attributes and text; the name stays.
  void Clear();
  // Makes this node a deep copy of other.
  void CopyFrom(const StoreNode& other);

  // The nodes at path, in order, into *nodes (emptied first): their number.
  size_t FindChildren(std::u16string_view path, std::vector<const StoreNode*>* nodes) const;
  // Into *values (emptied first), the non-empty texts of the nodes at path, then the
  // non-empty attributes named by its last part of the nodes at the path before that
  // part: their number. "a/b" gives the texts of the "b" children of the "a" children and
  // the "b" attributes of the "a" children; "b" gives only texts.
  size_t GetValues(std::u16string_view path, std::vector<std::u16string>* values) const;
  // The value at path when GetValues finds exactly one; false otherwise, with *value
  // unchanged.
  bool GetUniqueValue(std::u16string_view path, std::u16string* value) const;
  // The attribute's value; false, with *value emptied, when there is no such attribute.
  bool FindAttribute(std::u16string_view name, std::u16string* value) const;

  std::u16string GetText() const { return text_; }
  const std::u16string& GetName() const { return name_; }
  const Children& GetChildren() const { return children_; }
  const Attributes& GetAttributes() const { return attributes_; }

 private:
  // The parser fills nodes in place.
  friend class ExpatStoreNode;

  // Appends the nodes at path to *nodes.
  void AppendChildren(std::u16string_view path, std::vector<const StoreNode*>* nodes) const;

  Children children_;
  Attributes attributes_;
  std::u16string text_;
  std::u16string name_;
};

// Removes white space at both ends of text.
void Trim(std::u16string& text);

}  // namespace lumpath

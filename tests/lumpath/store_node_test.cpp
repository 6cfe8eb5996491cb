// The tree's own operations on trees built by hand: path lookups and their value rules,
// changes of children, names and attributes, deep copies and trimming.
#include "voradacomm/store_node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine_root.h"

namespace {

using lumpath::StoreNode;

using StoreNodeTest = vntest::MachineRootTest;

// Adds a child named name with text to parent and returns it.
StoreNode* Add(StoreNode& parent, const std::u16string& name, const std::u16string& text = {}) {
  auto child = std::make_unique<StoreNode>(name);
  child->SetText(text);
  StoreNode* added = child.get();
  parent.AddChild(std::move(child));
  return added;
}

std::vector<std::u16string> TextsOf(const std::vector<const StoreNode*>& nodes) {
  std::vector<std::u16string> texts;
  for (const StoreNode* node : nodes) texts.push_back(node->GetText());
  return texts;
}

TEST_F(StoreNodeTest, ChildrenAreOrderedByNameThenByInsertion) {
  StoreNode root(u"r");
  Add(root, u"b", u"b1");
  Add(root, u"a", u"a1");
  Add(root, u"b", u"b2");
  Add(root, u"B", u"upper");
  std::vector<std::u16string> order;
  for (const auto& [key, child] : root.GetChildren()) order.push_back(child->GetText());
  EXPECT_EQ(order, (std::vector<std::u16string>{u"upper", u"a1", u"b1", u"b2"}));
  EXPECT_FALSE(root.AddChild(nullptr));
}

TEST_F(StoreNodeTest, FindChildrenFollowsEveryBranchOfAPath) {
  StoreNode root(u"r");
  StoreNode* a1 = Add(root, u"a");
  StoreNode* a2 = Add(root, u"a");
  Add(*a1, u"b", u"1");
  Add(*a2, u"b", u"2");
  Add(*a2, u"b", u"3");
  Add(*Add(*a2, u"c"), u"b", u"deeper");

  std::vector<const StoreNode*> found{a1};
  EXPECT_EQ(root.FindChildren(u"a/b", &found), 3u);
  EXPECT_EQ(TextsOf(found), (std::vector<std::u16string>{u"1", u"2", u"3"}));
  EXPECT_EQ(root.FindChildren(u"a/c/b", &found), 1u);
  EXPECT_EQ(root.FindChildren(u"r", &found), 0u) << "a path never names the node itself";
  EXPECT_EQ(root.FindChildren(u"", &found), 0u);
  EXPECT_EQ(root.FindChildren(u"a/", &found), 0u);
  EXPECT_TRUE(found.empty());
}

TEST_F(StoreNodeTest, ValuesAreNonEmptyTextsAndParentAttributes) {
  struct Case {
    const char* what;
    void (*build)(StoreNode& root);
    std::u16string path;
    std::vector<std::u16string> values;
  };
  const std::vector<Case> cases = {
      {"two texts", [](StoreNode& r) { Add(r, u"name", u"x"); Add(r, u"name", u"y"); },
       u"name", {u"x", u"y"}},
      {"an empty text does not count",
       [](StoreNode& r) { Add(r, u"name"); Add(r, u"name", u"y"); }, u"name", {u"y"}},
      {"no slash: attributes are not looked at",
       [](StoreNode& r) { r.SetAttribute(u"name", u"attr"); Add(r, u"x")->SetAttribute(u"name", u"a"); },
       u"name", {}},
      {"a/b: text of b under a, then attribute b of a",
       [](StoreNode& r) {
         StoreNode* a = Add(r, u"a");
         a->SetAttribute(u"b", u"attr");
         Add(*a, u"b", u"text");
       },
       u"a/b", {u"text", u"attr"}},
      {"an empty attribute does not count",
       [](StoreNode& r) { Add(r, u"a")->SetAttribute(u"b", u""); }, u"a/b", {}},
  };
  for (const Case& c : cases) {
    StoreNode root(u"r");
    c.build(root);
    std::vector<std::u16string> values{u"stale"};
    EXPECT_EQ(root.GetValues(c.path, &values), c.values.size()) << c.what;
    EXPECT_EQ(values, c.values) << c.what;

    std::u16string unique = u"untouched";
    EXPECT_EQ(root.GetUniqueValue(c.path, &unique), c.values.size() == 1) << c.what;
    EXPECT_EQ(unique, c.values.size() == 1 ? c.values.front() : u"untouched") << c.what;
  }
}

TEST_F(StoreNodeTest, AttributesAreReplacedAndLookupsCreateNothing) {
  StoreNode node(u"n");
  node.SetAttribute(u"a", u"1");
  node.SetAttribute(u"a", u"2");
  std::u16string value = u"stale";
  EXPECT_TRUE(node.FindAttribute(u"a", &value));
  EXPECT_EQ(value, u"2");
  EXPECT_FALSE(node.FindAttribute(u"A", &value)) << "names compare exactly";
  EXPECT_EQ(value, u"");
  EXPECT_FALSE(node.HasAttribute(u"A"));
  EXPECT_EQ(node.GetAttributes().size(), 1u);
}

TEST_F(StoreNodeTest, SetNameTrimsAndRefusesBlanks) {
  StoreNode node(u" as given ");
  EXPECT_EQ(node.GetName(), u" as given ");
  EXPECT_FALSE(node.SetName(u" \t\r\n\u3000"));
  EXPECT_EQ(node.GetName(), u" as given ");
  EXPECT_TRUE(node.SetName(u"\u00A0 kept inside \u2028"));
  EXPECT_EQ(node.GetName(), u"kept inside");
}

TEST_F(StoreNodeTest, DeleteChildTakesTheFirstMatchOfEachPart) {
  StoreNode root(u"r");
  Add(root, u"y");
  EXPECT_FALSE(root.DeleteChild(u"x")) << "a following y is not an x";
  StoreNode* first = Add(root, u"a");
  StoreNode* second = Add(root, u"a");
  Add(*first, u"b", u"1");
  Add(*second, u"b", u"2");
  EXPECT_FALSE(root.DeleteChild(u"a/c"));
  EXPECT_TRUE(root.DeleteChild(u"a/b"));
  std::vector<std::u16string> values;
  root.GetValues(u"a/b", &values);
  EXPECT_EQ(values, std::vector<std::u16string>{u"2"});
  EXPECT_TRUE(root.DeleteChild(u"a"));
  std::vector<const StoreNode*> left;
  ASSERT_EQ(root.FindChildren(u"a", &left), 1u);
  EXPECT_EQ(left.front(), second);
}

TEST_F(StoreNodeTest, RemoveChildUnlinksWithoutDeleting) {
  StoreNode root(u"r");
  Add(root, u"a", u"1");
  StoreNode* target = Add(root, u"a", u"2");
  Add(root, u"b");
  StoreNode stranger(u"a");

  EXPECT_EQ(root.RemoveChild(nullptr), nullptr);
  EXPECT_EQ(root.RemoveChild(&stranger), nullptr);
  std::unique_ptr<StoreNode> removed = root.RemoveChild(target);
  ASSERT_EQ(removed.get(), target);
  EXPECT_EQ(removed->GetText(), u"2");
  std::vector<const StoreNode*> left;
  EXPECT_EQ(root.FindChildren(u"a", &left), 1u);
  EXPECT_EQ(root.RemoveChild(target), nullptr);
}

TEST_F(StoreNodeTest, CopiesAreDeepAndIndependent) {
  StoreNode original(u"r");
  original.SetText(u"t");
  original.SetAttribute(u"k", u"v");
  StoreNode* a = Add(original, u"a");
  Add(*a, u"b", u"1");
  Add(*a, u"b", u"2");

  StoreNode copy(original);
  a->SetText(u"changed");
  original.DeleteChild(u"a/b");
  std::vector<std::u16string> values;
  EXPECT_EQ(copy.GetValues(u"a/b", &values), 2u);
  EXPECT_EQ(values, (std::vector<std::u16string>{u"1", u"2"}));
  EXPECT_EQ(copy.GetName(), u"r");
  EXPECT_EQ(copy.GetText(), u"t");
  EXPECT_TRUE(copy.HasAttribute(u"k"));

  // A node may take a copy of a node below itself.
  copy.CopyFrom(*copy.GetChildren().begin()->second);
  EXPECT_EQ(copy.GetName(), u"a");
  EXPECT_EQ(copy.GetValues(u"b", &values), 2u);
  EXPECT_FALSE(copy.HasAttribute(u"k"));

  copy.Clear();
  EXPECT_EQ(copy.GetName(), u"a");
  EXPECT_TRUE(copy.GetChildren().empty());
  EXPECT_EQ(copy.GetText(), u"");
}

TEST_F(StoreNodeTest, TrimRemovesWhiteSpaceAtBothEndsOnly) {
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"", u""},
      {u" \t\n\v\f\r", u""},
      {u"  x y  ", u"x y"},
      {u"\u0085\u00A0\u1680\u2000x\u200A\u202F\u205F\u3000", u"x"},
      {u"\u200Bx\uFEFF", u"\u200Bx\uFEFF"},
  };
  for (const auto& [text, trimmed] : cases) {
    std::u16string value = text;
    lumpath::Trim(value);
    EXPECT_EQ(value, trimmed);
  }
}

}  // namespace

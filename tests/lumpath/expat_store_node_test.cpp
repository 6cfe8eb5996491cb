// Parsing XML texts into the tree: the root becomes the node, texts are joined then
// trimmed, a failed parse leaves the node as it was and says where it stopped, the text
// is UTF-16 whatever it declares, and hostile documents (deep nesting, entity
// amplification, external entities) fail or stay harmless.
#include "voradacomm/expat_store_node.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "machine_root.h"
#include "winplat/text.h"

namespace {

using lumpath::ExpatStoreNode;
using lumpath::StoreNode;

using ExpatStoreNodeTest = vntest::MachineRootTest;

bool Parse(ExpatStoreNode& node, const std::u16string& xml,
           ExpatStoreNode::ParseStop* stop = nullptr) {
  ExpatStoreNode::ParseStop ignored;
  return node.Parse(xml.data(), xml.size() * sizeof(char16_t), stop ? stop : &ignored);
}

std::vector<std::u16string> ChildTexts(const StoreNode& node, const std::u16string& path) {
  std::vector<const StoreNode*> found;
  node.FindChildren(path, &found);
  std::vector<std::u16string> texts;
  for (const StoreNode* child : found) texts.push_back(child->GetText());
  return texts;
}

std::u16string Nested(size_t depth) {
  std::u16string xml;
  for (size_t i = 0; i < depth; ++i) xml += u"<a>";
  for (size_t i = 0; i < depth; ++i) xml += u"</a>";
  return xml;
}

TEST_F(ExpatStoreNodeTest, TheNodeBecomesTheRootElement) {
  ExpatStoreNode node;
  ExpatStoreNode::ParseStop stop{1, 2, 3, 4};
  ASSERT_TRUE(Parse(node, u"<r k=\"v\"><c>2</c><b/><c>1</c></r>", &stop));
  EXPECT_EQ(stop.errorCode + stop.line + stop.column + stop.byteIndex, 0u);
  EXPECT_EQ(node.GetName(), u"r");
  EXPECT_TRUE(node.HasAttribute(u"k"));
  EXPECT_EQ(ChildTexts(node, u"c"), (std::vector<std::u16string>{u"2", u"1"}))
      << "same-named children keep document order";
  EXPECT_TRUE(ChildTexts(node, u"r").empty()) << "paths start below the root";
}

TEST_F(ExpatStoreNodeTest, TextsAreJoinedThenTrimmedAtTheEndTag) {
  ExpatStoreNode node;
  ASSERT_TRUE(Parse(node, u"<r> x<c>\n inner \t</c>y &amp; z <d/></r>"));
  EXPECT_EQ(node.GetText(), u"xy & z");
  EXPECT_EQ(ChildTexts(node, u"c"), std::vector<std::u16string>{u"inner"});
}

TEST_F(ExpatStoreNodeTest, ValuesOfAParsedDocument) {
  ExpatStoreNode node;
  ASSERT_TRUE(Parse(node,
                    u"<v><file type=\"config\"><name>cfg.xml</name><version>5</version></file>"
                    u"<file><name>a</name><name>b</name></file></v>"));
  std::u16string value;
  EXPECT_TRUE(node.GetUniqueValue(u"file/type", &value));
  EXPECT_EQ(value, u"config");
  EXPECT_TRUE(node.GetUniqueValue(u"file/version", &value));
  EXPECT_EQ(value, u"5");
  EXPECT_FALSE(node.GetUniqueValue(u"file/name", &value)) << "three names";
  const StoreNode* second = node.GetChildren().rbegin()->second.get();
  EXPECT_FALSE(second->GetUniqueValue(u"name", &value));
  EXPECT_EQ(value, u"5");
}

TEST_F(ExpatStoreNodeTest, AFailedParseLeavesTheNodeAsItWasAndSaysWhere) {
  ExpatStoreNode node;
  ASSERT_TRUE(Parse(node, u"<kept><c>1</c></kept>"));
  const std::u16string good = u"<r>ok</r>";
  struct Case {
    const char* what;
    std::u16string xml;
    size_t cutBytes;
  };
  const std::vector<Case> cases = {
      {"mismatched tag", u"<r>\n<a></b></r>", 0},
      {"cut short", good, 4},
      {"odd byte count", good, 1},
      {"empty text", u"", 0},
      {"two roots", u"<r/><s/>", 0},
      {"duplicate attribute", u"<r a='1' a='2'/>", 0},
  };
  for (const Case& c : cases) {
    ExpatStoreNode::ParseStop stop;
    EXPECT_FALSE(node.Parse(c.xml.data(), c.xml.size() * 2 - c.cutBytes, &stop)) << c.what;
    EXPECT_NE(stop.errorCode, 0u) << c.what;
    EXPECT_EQ(node.GetName(), u"kept") << c.what;
    EXPECT_EQ(ChildTexts(node, u"c"), std::vector<std::u16string>{u"1"}) << c.what;
  }

  ExpatStoreNode::ParseStop stop;
  ASSERT_FALSE(Parse(node, u"<r>\n<a></b></r>", &stop));
  EXPECT_EQ(stop.errorCode, 7u) << "tag mismatch";
  EXPECT_EQ(stop.line, 2u);
  EXPECT_EQ(stop.column, 5u);
  EXPECT_EQ(stop.byteIndex, 18u);
}

TEST_F(ExpatStoreNodeTest, TheTextIsUtf16WhateverItsDeclarationSays) {
  ExpatStoreNode node;
  for (const std::u16string& xml :
       {std::u16string(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                       u"<r\u00E9 a=\"\u20AC\">\u4E2D\U0001F600</r\u00E9>"),
        std::u16string(u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       u"<r\u00E9 a=\"\u20AC\">\u4E2D\U0001F600</r\u00E9>")}) {
    ASSERT_TRUE(Parse(node, xml));
    EXPECT_EQ(node.GetName(), u"r\u00E9");
    EXPECT_EQ(node.GetText(), u"\u4E2D\U0001F600");
    std::u16string value;
    EXPECT_TRUE(node.FindAttribute(u"a", &value));
    EXPECT_EQ(value, u"\u20AC");
  }
  const std::string utf8 = "<r>narrow</r>";
  EXPECT_FALSE(node.Parse(reinterpret_cast<const char16_t*>(utf8.data()), utf8.size()));
  EXPECT_EQ(node.GetName(), u"r\u00E9");
}

TEST_F(ExpatStoreNodeTest, NestingIsBoundedAndTooDeepADocumentFailsCleanly) {
  ExpatStoreNode node;
  ASSERT_TRUE(Parse(node, Nested(ExpatStoreNode::kMaxDepth)));
  std::u16string path = u"a";
  for (size_t i = 2; i < ExpatStoreNode::kMaxDepth; ++i) path += u"/a";
  EXPECT_EQ(ChildTexts(node, path).size(), 1u);

  ASSERT_TRUE(Parse(node, u"<kept/>"));
  for (const size_t depth : {ExpatStoreNode::kMaxDepth + 1, size_t{200000}}) {
    ExpatStoreNode::ParseStop stop;
    EXPECT_FALSE(Parse(node, Nested(depth), &stop)) << depth;
    EXPECT_EQ(stop.errorCode, lumpath::kXmlErrorAborted) << depth;
    EXPECT_EQ(stop.byteIndex, ExpatStoreNode::kMaxDepth * 3 * sizeof(char16_t)) << depth;
    EXPECT_EQ(node.GetName(), u"kept");
  }
  // Malformed beyond the limit: Expat's own error wins.
  ExpatStoreNode::ParseStop stop;
  EXPECT_FALSE(Parse(node, Nested(ExpatStoreNode::kMaxDepth + 1) + u"<", &stop));
  EXPECT_NE(stop.errorCode, lumpath::kXmlErrorAborted);
}

TEST_F(ExpatStoreNodeTest, EntityAmplificationIsRefused) {
  std::u16string xml = u"<!DOCTYPE r [<!ENTITY e0 \"lollollollollollollollollollol\">";
  for (int level = 1; level <= 9; ++level) {
    const std::u16string previous = u"&e" + std::u16string(1, u'0' + level - 1) + u";";
    xml += u"<!ENTITY e" + std::u16string(1, u'0' + level) + u" \"";
    for (int i = 0; i < 10; ++i) xml += previous;
    xml += u"\">";
  }
  xml += u"]><r>&e9;</r>";
  ExpatStoreNode node;
  ExpatStoreNode::ParseStop stop;
  EXPECT_FALSE(Parse(node, xml, &stop));
  EXPECT_EQ(stop.errorCode, 43u) << "amplification limit breach";
}

TEST_F(ExpatStoreNodeTest, ExternalEntitiesAreNeverLoaded) {
  const std::string folder = machineRoot().string();
  std::ofstream(machineRoot() / "secret.txt") << "SECRET";
  std::ofstream(machineRoot() / "outside.dtd")
      << "<!ATTLIST r leaked CDATA \"SECRET\"><!ENTITY inner SYSTEM \"secret.txt\">";
  const std::u16string base = winplat::Utf8ToWide("file://" + folder + "/");
  const std::u16string xml =
      u"<!DOCTYPE r SYSTEM \"" + base + u"outside.dtd\" [<!ENTITY x SYSTEM \"" + base +
      u"secret.txt\">]><r>before&x;after</r>";
  ExpatStoreNode node;
  ASSERT_TRUE(Parse(node, xml)) << "references to external entities are skipped";
  EXPECT_EQ(node.GetText(), u"beforeafter");
  EXPECT_FALSE(node.HasAttribute(u"leaked"));
}

// A parser that reports one element with a repeated attribute, as a parser may.
struct Scripted {
  void* userData = nullptr;
  lumpath::XmlStartElementHandler start = nullptr;
  lumpath::XmlEndElementHandler end = nullptr;
} scripted;

lumpath::ExpatFunctions ScriptedFunctions() {
  lumpath::ExpatFunctions f{};
  f.parserCreate = [](const char16_t*) { return reinterpret_cast<lumpath::XmlParser>(&scripted); };
  f.setUserData = [](lumpath::XmlParser, void* userData) { scripted.userData = userData; };
  f.setElementHandler = [](lumpath::XmlParser, lumpath::XmlStartElementHandler start,
                           lumpath::XmlEndElementHandler end) {
    scripted.start = start;
    scripted.end = end;
  };
  f.setCharacterDataHandler = [](lumpath::XmlParser, lumpath::XmlCharacterDataHandler) {};
  f.parse = [](lumpath::XmlParser, const char*, int, int) {
    const char16_t* attributes[] = {u"a", u"first", u"b", u"x", u"a", u"second", nullptr};
    scripted.start(scripted.userData, u"r", attributes);
    scripted.end(scripted.userData, u"not compared");
    return 1;
  };
  f.getErrorCode = [](lumpath::XmlParser) { return 0; };
  f.parserFree = [](lumpath::XmlParser) {};
  return f;
}

TEST_F(ExpatStoreNodeTest, TheFirstValueOfARepeatedAttributeWins) {
  lumpath::ExpatLibrary library(ScriptedFunctions());
  ExpatStoreNode node(library);
  ASSERT_TRUE(node.Parse(u"", 0));
  std::u16string value;
  EXPECT_TRUE(node.FindAttribute(u"a", &value));
  EXPECT_EQ(value, u"first");
  EXPECT_EQ(node.GetAttributes().size(), 2u);
}

}  // namespace

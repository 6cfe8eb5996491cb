// ExpatStoreNode is a StoreNode that fills itself from an XML text through the Expat
// functions of the parser module qtParse.dll. After a successful parse the node is the
// document's root element (its name, text, attributes and children), so the paths of
// later lookups start below the root. The text is read as UTF-16 whatever its XML
// declaration says. An element's text is all character data directly inside it, joined,
// with white space at both ends removed; an attribute given twice keeps its first value.
// Elements nested deeper than kMaxDepth fail the parse, so the tree's recursive
// operations stay bounded; Expat's guard against entity amplification stays on and no
// external entity is ever loaded. One thread at a time per node.
#pragma once

#include <cstddef>
#include <cstdint>

#include "voradacomm/expat_library.h"
#include "voradacomm/store_node.h"

namespace lumpath {

class ExpatStoreNode : public StoreNode {
 public:
  // Where a parse stopped: Expat's error code, or the tree's own (kXmlErrorAborted for
  // nesting beyond kMaxDepth, kXmlErrorNoMemory when memory ran out in the tree,
  // kXmlErrorInvalidArgument for a text of 2 GiB or more), and the line, column and byte
  // index there. All 0 after a successful parse and when no parser is available.
  struct ParseStop {
    uint32_t errorCode = 0;
    uint32_t line = 0;
    uint32_t column = 0;
    uint32_t byteIndex = 0;
  };

  // The deepest element nesting a parse accepts (the root element is at depth 1).
  static constexpr size_t kMaxDepth = 256;

  // An empty node whose parses use `parser`.
  explicit ExpatStoreNode(ExpatLibrary& parser = ProcessExpatLibrary());

  // Replaces this node by the root element of the XML document in text, UTF-16 code
  // units of `bytes` bytes; false, with the node unchanged, when the parser is not
  // available or the text is not a well-formed document within the bounds.
  bool Parse(const char16_t* text, size_t bytes);
  // As Parse, also telling where the parse stopped.
  bool Parse(const char16_t* text, size_t bytes, ParseStop* stop);

 private:
  struct ParseState;

  static void OnStartElement(void* state, const char16_t* name, const char16_t** attributes);
  static void OnEndElement(void* state, const char16_t* name);
  static void OnCharacterData(void* state, const char16_t* text, int length);
  // This node takes over root's content.
  void TakeOver(StoreNode& root);

  ExpatLibrary* parser_;
};

}  // namespace lumpath

#include "voradacomm/expat_store_node.h"

#include <climits>
#include <new>
#include <utility>
#include <vector>

namespace lumpath {
namespace {

// Expat's parser, freed when the parse ends.
class ParserHandle {
 public:
  explicit ParserHandle(const ExpatFunctions& expat)
      : expat_(expat), parser_(expat.parserCreate(u"UTF-16")) {}
  ~ParserHandle() {
    if (parser_ != nullptr) expat_.parserFree(parser_);
  }
  ParserHandle(const ParserHandle&) = delete;
  ParserHandle& operator=(const ParserHandle&) = delete;

  XmlParser get() const { return parser_; }

 private:
  const ExpatFunctions& expat_;
  XmlParser parser_;
};

ExpatStoreNode::ParseStop StopOf(const ExpatFunctions& expat, XmlParser parser,
                                 uint32_t errorCode) {
  ExpatStoreNode::ParseStop stop;
  stop.errorCode = errorCode;
  stop.line = static_cast<uint32_t>(expat.getCurrentLineNumber(parser));
  stop.column = static_cast<uint32_t>(expat.getCurrentColumnNumber(parser));
  stop.byteIndex = static_cast<uint32_t>(expat.getCurrentByteIndex(parser));
  return stop;
}

}  // namespace

// What the handlers of one parse share: the document node that receives the root
// element, the open elements (the innermost last) and the reason the tree gave up, if it
// did. After giving up the handlers ignore the rest of the text.
struct ExpatStoreNode::ParseState {
  ParseState(const ExpatFunctions& functions, XmlParser handle)
      : expat(functions), parser(handle) {}

  // The innermost open element, or the document before the root's start tag.
  StoreNode& Current() { return openNodes.empty() ? document : *openNodes.back(); }
  void GiveUp(uint32_t errorCode) {
    gaveUp = true;
    stop = StopOf(expat, parser, errorCode);
  }

  const ExpatFunctions& expat;
  XmlParser parser;
  StoreNode document;
  std::vector<StoreNode*> openNodes;
  bool gaveUp = false;
  ParseStop stop;
};

ExpatStoreNode::ExpatStoreNode(ExpatLibrary& parser) : parser_(&parser) {}

bool ExpatStoreNode::Parse(const char16_t* text, size_t bytes) {
  ParseStop ignored;
  return Parse(text, bytes, &ignored);
}

bool ExpatStoreNode::Parse(const char16_t* text, size_t bytes, ParseStop* stop) {
  *stop = ParseStop();
  const ExpatFunctions* expat = parser_->Functions();
  if (expat == nullptr) return false;
  if (bytes > static_cast<size_t>(INT_MAX)) {
    stop->errorCode = kXmlErrorInvalidArgument;
    return false;
  }
  const ParserHandle parser(*expat);
  if (parser.get() == nullptr) {
    stop->errorCode = kXmlErrorNoMemory;
    return false;
  }
  ParseState state(*expat, parser.get());
  expat->setUserData(parser.get(), &state);
  expat->setElementHandler(parser.get(), OnStartElement, OnEndElement);
  expat->setCharacterDataHandler(parser.get(), OnCharacterData);
  const bool parsed = expat->parse(parser.get(), reinterpret_cast<const char*>(text),
                                   static_cast<int>(bytes), 1) != 0;
  if (!parsed) {
    *stop = StopOf(*expat, parser.get(), static_cast<uint32_t>(expat->getErrorCode(parser.get())));
    return false;
  }
  if (state.gaveUp) {
    *stop = state.stop;
    return false;
  }
  if (!state.document.children_.empty()) TakeOver(*state.document.children_.begin()->second);
  return true;
}

void ExpatStoreNode::TakeOver(StoreNode& root) {
  children_ = std::move(root.children_);
  attributes_ = std::move(root.attributes_);
  text_ = std::move(root.text_);
  name_ = std::move(root.name_);
}

void ExpatStoreNode::OnStartElement(void* state, const char16_t* name,
                                    const char16_t** attributes) {
  ParseState& parse = *static_cast<ParseState*>(state);
  if (parse.gaveUp) return;
  if (parse.openNodes.size() >= kMaxDepth) {
    parse.GiveUp(kXmlErrorAborted);
    return;
  }
  try {
    auto node = std::make_unique<StoreNode>(name);
    StoreNode* element = node.get();
    parse.Current().children_.emplace(element->name_, std::move(node));
    parse.openNodes.push_back(element);
    for (; attributes[0] != nullptr && attributes[1] != nullptr; attributes += 2) {
      element->attributes_.try_emplace(attributes[0], attributes[1]);
    }
  } catch (const std::bad_alloc&) {
    parse.GiveUp(kXmlErrorNoMemory);
  }
}

void ExpatStoreNode::OnEndElement(void* state, const char16_t*) {
  ParseState& parse = *static_cast<ParseState*>(state);
  if (parse.gaveUp) return;
  Trim(parse.Current().text_);
  if (!parse.openNodes.empty()) parse.openNodes.pop_back();
}

void ExpatStoreNode::OnCharacterData(void* state, const char16_t* text, int length) {
  ParseState& parse = *static_cast<ParseState*>(state);
  if (parse.gaveUp) return;
  try {
    parse.Current().text_.append(text, static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    parse.GiveUp(kXmlErrorNoMemory);
  }
}

}  // namespace lumpath

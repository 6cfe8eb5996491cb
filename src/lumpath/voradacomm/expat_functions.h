// The Expat stream-parser functions that the ratings client takes by name from the
// product's parser module qtParse.dll: Expat's published interface in its build with
// 16-bit characters, so element names, attribute values and character data arrive as
// UTF-16. Only the types and the error codes this client relies on are declared here.
#pragma once

#include <cstdint>

namespace lumpath {

// Expat's opaque parser object.
struct ExpatParserObject;
using XmlParser = ExpatParserObject*;

// A start tag: its name and its attributes as name, value, ..., null.
using XmlStartElementHandler = void (*)(void* userData, const char16_t* name,
                                        const char16_t** attributes);
// An end tag.
using XmlEndElementHandler = void (*)(void* userData, const char16_t* name);
// A piece of character data (not zero-terminated); one text may come in several pieces.
using XmlCharacterDataHandler = void (*)(void* userData, const char16_t* text, int length);

// Expat's line and column numbers and byte index (unsigned long and long on this
// platform).
using XmlSize = uint64_t;
using XmlIndex = int64_t;

// Expat error codes this client reports itself.
constexpr uint32_t kXmlErrorNoMemory = 1;
constexpr uint32_t kXmlErrorAborted = 35;
constexpr uint32_t kXmlErrorInvalidArgument = 41;

// The ten functions, in the order they are taken from the module.
struct ExpatFunctions {
  XmlParser (*parserCreate)(const char16_t* encoding);
  void (*setUserData)(XmlParser parser, void* userData);
  void (*setElementHandler)(XmlParser parser, XmlStartElementHandler start,
                            XmlEndElementHandler end);
  void (*setCharacterDataHandler)(XmlParser parser, XmlCharacterDataHandler handler);
  // Nonzero on success.
  int (*parse)(XmlParser parser, const char* text, int length, int isFinal);
  int (*getErrorCode)(XmlParser parser);
  void (*parserFree)(XmlParser parser);
  XmlSize (*getCurrentLineNumber)(XmlParser parser);
  XmlSize (*getCurrentColumnNumber)(XmlParser parser);
  XmlIndex (*getCurrentByteIndex)(XmlParser parser);
};

}  // namespace lumpath

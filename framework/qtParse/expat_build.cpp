// qtParse.dll is Expat's 16-bit-character build, linked in whole; this unit holds no code
// of its own. It stops the build when the Expat found is too old to guard against
// entity amplification ("billion laughs"), which Expat does by default from 2.4.0 on.
#define XML_UNICODE
#include <expat.h>

static_assert(sizeof(XML_Char) == 2, "qtParse.dll serves 16-bit (UTF-16) characters");
static_assert(XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 4),
              "Expat 2.4.0 or later is needed for its amplification guard");

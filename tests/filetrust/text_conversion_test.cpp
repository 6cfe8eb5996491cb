// Strict UTF-16/UTF-8 conversion of names, file names and guard-file text.
#include <gtest/gtest.h>

#include <string>

#include "filetrust/text_conversion.h"

namespace {

TEST(TextConversion, RoundTripsEveryPlane) {
  const std::u16string wide = u"A\u00e9\u20ac\U0001F600";
  const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  std::string narrow;
  ASSERT_EQ(gfs::convertUtf16ToUtf8(wide, narrow), gfs::kUtfOk);
  EXPECT_EQ(narrow, utf8);
  std::u16string back;
  ASSERT_EQ(gfs::convertUtf8ToUtf16(utf8.data(), utf8.size(), back), gfs::kUtfOk);
  EXPECT_EQ(back, wide);
}

TEST(TextConversion, RefusesMalformedUtf8) {
  const std::string malformed[] = {
      "\xC3\x41",          // lead byte followed by a byte below 0x80
      "\xC0\xAF",          // overlong '/'
      "\xE0\x80\xAF",      // overlong, three bytes
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF8\x88\x80\x80\x80",
      "\xE2\x82",          // cut short
      "\x80",
      "\xFF",
  };
  for (const std::string& bytes : malformed) {
    std::u16string out = u"kept";
    EXPECT_EQ(gfs::convertUtf8ToUtf16(bytes.data(), bytes.size(), out), gfs::kUtfInvalidSequence)
        << testing::PrintToString(bytes);
    EXPECT_EQ(out, u"kept");
  }
  std::u16string out;
  EXPECT_EQ(gfs::convertUtf8ToUtf16(nullptr, 3, out), gfs::kUtfMissingArgument);
}

TEST(TextConversion, RefusesLoneSurrogates) {
  for (const std::u16string& wide :
       {std::u16string(u"a\xD800"), std::u16string(u"\xDC00" u"b"),
        std::u16string(u"\xD800\xD800")}) {
    std::string out;
    EXPECT_EQ(gfs::convertUtf16ToUtf8(wide, out), gfs::kUtfInvalidSequence);
  }
}

}  // namespace

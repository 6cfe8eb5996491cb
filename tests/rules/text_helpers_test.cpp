#include "rules/text_helpers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace rules {
namespace {

TEST(TextHelpersTest, DecodesOnlyAmpersandAndNumericEntities) {
  struct Case {
    std::string value;
    std::u16string decoded;
  };
  const Case cases[] = {
      {"a&amp;b", u"a&b"},
      {"tail&amp;", u"tail&"},             // at the very end of the value
      {"&#0038;", u"&"},                   // four digits
      {"&#65601;x", u"\u0041x"},           // five digits keep their low 16 bits
      {"&#038;", u"&#038;"},               // three digits stay as typed
      {"&#003a;", u"&#003a;"},
      {"&lt;&", u"&lt;&"},                 // other entities and a lone '&'
      {"&#1234", u"&#1234"},               // no ';'
      {"caf\xE9 \x80", u"caf\u00E9 \u20AC"},  // other bytes widened as Windows-1252
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeText(c.value), c.decoded) << c.value;
}

TEST(TextHelpersTest, AnsiConversionUsesWindows1252) {
  EXPECT_EQ(WideToAnsi(u"caf\u00E9\u20AC\u4E00"), "caf\xE9\x80?");
  EXPECT_EQ(AnsiToWide("caf\xE9\x80\x81"), u"caf\u00E9\u20AC\u0081");
  EXPECT_EQ(WideToAnsi(u""), "");
}

TEST(TextHelpersTest, SplitsIntoNonEmptyUntrimmedPieces) {
  std::vector<std::u16string> list = {u"kept"};
  EXPECT_EQ(SplitAt(u",a,,b ,", list, u','), 3u);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"kept", u"a", u"b "}));
  EXPECT_EQ(SplitAt(u"^^", list, u'^'), 3u);

  std::vector<std::string> labels;
  EXPECT_EQ(SplitAtDots(".www..example.com.", labels), 3u);
  EXPECT_EQ(labels, (std::vector<std::string>{"www", "example", "com"}));
}

TEST(TextHelpersTest, EndsWith) {
  EXPECT_TRUE(EndsWith(u"c:/defs/SafeList.xml", u"SafeList.xml"));
  EXPECT_TRUE(EndsWith(u"x", u""));
  EXPECT_FALSE(EndsWith(u"ml", u"xml"));
  EXPECT_FALSE(EndsWith(u"a.XML", u".xml"));
}

// A-Z alone are lowered, under the "C" and the "C.UTF-8" locale alike.
TEST(TextHelpersTest, LowerCasingIgnoresTheCLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "C.UTF-8"}) {
    if (std::setlocale(LC_ALL, locale) == nullptr) continue;
    EXPECT_EQ(ToLowerCopy(u"\u00C4BC-xYz\u0130"), u"\u00C4bc-xyz\u0130") << locale;
    EXPECT_EQ(ToLowerCopy(std::string_view("\xC4" "BC-xYz")), "\xC4" "bc-xyz") << locale;
  }
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace rules

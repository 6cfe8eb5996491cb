#include <clocale>
#include <cstring>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "machine_root.h"
#include "winplat/winplat.h"

namespace {

TEST(TextConversion, Utf8RoundTripsEveryPlane) {
  const std::u16string wide = u"a\u00e9\u20ac\U0001F600z";
  const std::string narrow = winplat::WideToUtf8(wide);
  EXPECT_EQ(narrow, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
  EXPECT_EQ(winplat::Utf8ToWide(narrow), wide);
}

TEST(TextConversion, InvalidInputBecomesReplacementCharacters) {
  struct Case {
    std::string utf8;
    std::u16string wide;
  };
  const Case cases[] = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},        // byte that never starts a sequence
      {"\xC3", u"\uFFFD"},  // truncated sequence
      {"\xE2\x82"
       "x",
       u"\uFFFDx"},                             // truncated, one replacement for the subpart
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(winplat::Utf8ToWide(c.utf8), c.wide) << c.utf8;
  EXPECT_EQ(winplat::WideToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");
}

TEST(TextConversion, StrictCallsRefuseWhatTheOthersReplace) {
  struct Case {
    std::string utf8;
    size_t firstLength;    // of the sequence at the start; 0 when it is invalid
    const char16_t* wide;  // null when the text is refused
  };
  const Case cases[] = {
      {"a", 1, u"a"},
      {"\xC3\xA9", 2, u"\u00e9"},
      {"\xE2\x82\xAC", 3, u"\u20ac"},
      {"\xF4\x8F\xBF\xBF", 4, u"\U0010FFFF"},
      {"\xC3\xA9\xFF", 2, nullptr},      // well-formed start, stray byte after it
      {"\xC0\xAF", 0, nullptr},          // overlong '/'
      {"\xE0\x80\xAF", 0, nullptr},      // overlong, three bytes
      {"\xED\xA0\x80", 0, nullptr},      // encoded surrogate
      {"\xF4\x90\x80\x80", 0, nullptr},  // above U+10FFFF
      {"\xE2\x82", 0, nullptr},          // cut short
      {"\xC3\x41", 0, nullptr},          // lead byte without its continuation
      {"\x80", 0, nullptr},              // continuation byte on its own
  };
  for (const Case& c : cases) {
    EXPECT_EQ(winplat::Utf8SequenceLength(c.utf8.data(), c.utf8.size()), c.firstLength) << c.utf8;
    std::u16string wide = u"kept";
    EXPECT_EQ(winplat::StrictUtf8ToWide(c.utf8, &wide), c.wide != nullptr) << c.utf8;
    EXPECT_EQ(wide, c.wide ? c.wide : u"kept") << c.utf8;
  }
  EXPECT_EQ(winplat::Utf8SequenceLength("\xE2\x82\xAC", 2), 0u);  // cut short by available
  EXPECT_EQ(winplat::Utf8SequenceLength("", 0), 0u);

  std::string narrow;
  ASSERT_TRUE(winplat::StrictWideToUtf8(u"\u00e9\U0001F600", &narrow));
  EXPECT_EQ(narrow, "\xC3\xA9\xF0\x9F\x98\x80");
  for (const std::u16string wide : {u"a\xD800", u"\xDC00" u"b", u"\xD800\xD800"}) {
    EXPECT_FALSE(winplat::StrictWideToUtf8(wide, &narrow));
    EXPECT_EQ(narrow, "\xC3\xA9\xF0\x9F\x98\x80");
  }
}

TEST(TextConversion, Windows1252UsesItsOwnTableAndQuestionMarks) {
  bool usedDefault = false;
  EXPECT_EQ(winplat::WideToCodePage(u"\u20ac\u00e9\u0178\u2122", CP_WINDOWS_1252, &usedDefault),
            "\x80\xE9\x9F\x99");
  EXPECT_FALSE(usedDefault);
  EXPECT_EQ(winplat::WideToCodePage(u"a\u0101\u4e2d\U0001F600", CP_WINDOWS_1252, &usedDefault),
            "a???");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(winplat::CodePageToWide("\x80\x81\x9F\xFF", CP_WINDOWS_1252),
            u"\u20ac\u0081\u0178\u00ff");
}

TEST(TextConversion, Win32CallsFollowTheSizeProtocol) {
  // -1 counts the terminator; a zero size asks for the size needed.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, nullptr, 0), 3);
  WCHAR wide[3];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "h\xC3\xA9", -1, wide, 3), 3);
  EXPECT_EQ(std::u16string(wide), u"h\u00e9");
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "hello", 5, wide, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xFF", 1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_EQ(MultiByteToWideChar(437, 0, "a", 1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  char narrow[8];
  BOOL usedDefault = FALSE;
  EXPECT_EQ(
      WideCharToMultiByte(CP_WINDOWS_1252, 0, u"\u20ac\u4e2d", 2, narrow, 8, nullptr, &usedDefault),
      2);
  EXPECT_EQ(std::string(narrow, 2), "\x80?");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20ac", -1, nullptr, 0, nullptr, nullptr), 4);
}

TEST(TextCase, MapsAndComparesWithoutTheLocale) {
  EXPECT_EQ(winplat::ToUpper(u"abc\u00e9\u00ff\u0101\u03c3\u0444"),
            u"ABC\u00c9\u0178\u0100\u03a3\u0424");
  EXPECT_EQ(winplat::ToLower(u"ABC\u00c9\u0178\u0130\u03a3"), u"abc\u00e9\u00ff\u0069\u03c3");
  EXPECT_EQ(winplat::ToUpper(u"\u00df"), u"\u00df");  // no one-to-one upper case
  EXPECT_TRUE(winplat::EqualsNoCase(u"Software\\Taldric", u"SOFTWARE\\taldric"));
  EXPECT_TRUE(winplat::EqualsNoCase(u"\u03c2", u"\u03a3"));  // final sigma folds with sigma
  EXPECT_FALSE(winplat::EqualsNoCase(u"abc", u"abd"));
  EXPECT_LT(winplat::CompareNoCase(u"apple", u"Banana"), 0);
  EXPECT_GT(winplat::CompareNoCase(u"abc", u"AB"), 0);
  EXPECT_TRUE(winplat::StartsWithNoCase(u"SiloX=1", u"silo"));
  EXPECT_EQ(_wcsicmp(u"vnLib", u"VNLIB"), 0);
  EXPECT_EQ(_wcsnicmp(u"vnLibX", u"VNLIBY", 5), 0);

  WCHAR code[] = u"phish";
  EXPECT_EQ(_wcsupr_s(code, 6), 0);
  EXPECT_EQ(std::u16string(code), u"PHISH");
  EXPECT_NE(_wcsupr_s(code, 5), 0);  // no terminator within the size
}

TEST(TextNumbers, IntegersFollowTheWindowsRuntime) {
  struct Case {
    std::u16string text;
    int base;
    DWORD unsignedValue;
    LONG signedValue;
    size_t consumed;
  };
  const Case cases[] = {
      {u"  42abc", 10, 42, 42, 4},
      {u"-1", 10, 0xFFFFFFFF, -1, 2},
      {u"+7", 10, 7, 7, 2},
      {u"4294967295", 10, 0xFFFFFFFF, INT32_MAX, 10},
      {u"4294967296", 10, 0xFFFFFFFF, INT32_MAX, 10},
      {u"-4294967296", 10, 0xFFFFFFFF, INT32_MIN, 11},
      {u"-2147483648", 10, 0x80000000, INT32_MIN, 11},
      {u"0x1F", 16, 31, 31, 4},
      {u" -0xff", 16, 0xFFFFFF01, -255, 6},
      {u"1f", 16, 31, 31, 2},
      {u"0x", 16, 0, 0, 1},
      {u"0x1A", 0, 26, 26, 4},
      {u"017", 0, 15, 15, 3},
      {u"zz", 10, 0, 0, 0},
      {u"", 10, 0, 0, 0},
  };
  for (const Case& c : cases) {
    WCHAR* end = nullptr;
    EXPECT_EQ(wcstoul(c.text.c_str(), &end, c.base), c.unsignedValue)
        << winplat::WideToUtf8(c.text);
    EXPECT_EQ(static_cast<size_t>(end - c.text.c_str()), c.consumed) << winplat::WideToUtf8(c.text);
    EXPECT_EQ(wcstol(c.text.c_str(), nullptr, c.base), c.signedValue)
        << winplat::WideToUtf8(c.text);
  }
  EXPECT_EQ(_wtoi(u" -12x"), -12);
  EXPECT_EQ(_wtoi(u"99999999999"), INT32_MAX);
  EXPECT_EQ(_wtoi(u"-99999999999"), INT32_MIN);
  EXPECT_EQ(_wtoi(u"abc"), 0);
  EXPECT_EQ(_wtol(u"2147483647"), INT32_MAX);
  EXPECT_EQ(_wtoi(nullptr), 0);
}

TEST(TextNumbers, FloatsParseTheLeadingNumber) {
  EXPECT_DOUBLE_EQ(_wtof(u"1.5"), 1.5);
  EXPECT_DOUBLE_EQ(_wtof(u"  -2.25e2xyz"), -225.0);
  EXPECT_DOUBLE_EQ(_wtof(u"3.0.7"), 3.0);
  EXPECT_DOUBLE_EQ(_wtof(u"v1.2"), 0.0);
  EXPECT_DOUBLE_EQ(_wtof(u"12\u00b35"), 12.0);
  EXPECT_DOUBLE_EQ(_wtof(u""), 0.0);
}

// Builds a locale whose decimal point is a comma under the test's machine root.
class CommaLocaleTest : public vntest::MachineRootTest {
 protected:
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(CommaLocaleTest, FloatsIgnoreTheDecimalPointOfTheCLocale) {
  const std::string folder = winplat::MachineFolder("locales").string();
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    GTEST_SKIP() << "cannot build the de_DE.UTF-8 locale (the Debian package 'locales' "
                    "provides its sources)";
  }
  setenv("LOCPATH", folder.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  unsetenv("LOCPATH");
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  ASSERT_DOUBLE_EQ(std::strtod("1.5", nullptr), 1.0);  // the C runtime reads the comma

  EXPECT_DOUBLE_EQ(_wtof(u"1.5"), 1.5);
  EXPECT_DOUBLE_EQ(_wtof(u"1,5"), 1.0);
  EXPECT_EQ(winplat::FormatW(u"%d", -1234567), u"-1234567");
}

TEST(TextFormat, FormsTheModuleUses) {
  struct Case {
    std::u16string got;
    std::u16string expected;
  };
  const std::u16string hive = u"Software\\Taldric\\Isolation";
  const Case cases[] = {
      {winplat::FormatW(u"%s\\%s\\Vennel", hive, u"{SILO}"),
       u"Software\\Taldric\\Isolation\\{SILO}\\Vennel"},
      {winplat::FormatW(u"%d%02d%02d.%03d", 2024, 3, 7, 5), u"20240307.005"},
      {winplat::FormatW(u"0x%08X", -2147467259), u"0x80004005"},
      {winplat::FormatW(u"%s dr = 0x%X. %s", u"Op", 255u, "narrow"), u"Op dr = 0xFF. narrow"},
      {winplat::FormatW(u"\\StringFileInfo\\%04hX%04hX\\%s", 0x409, 0x4B0, u"ProductVersion"),
       u"\\StringFileInfo\\040904B0\\ProductVersion"},
      {winplat::FormatW(u"%s:%lu", u"proxy", 8080u), u"proxy:8080"},
      {winplat::FormatW(u"zrl=%lu&guid=%S", 3u, "{G}"), u"zrl=3&guid={G}"},
      {winplat::FormatW(u"Errorno %d opening existing file %ls", 2, u"a.vns"),
       u"Errorno 2 opening existing file a.vns"},
      {winplat::FormatW(u"[%5d|%-5d|%+d|%05d|%.3d|%x|%#x|%o]", 42, 42, 42, -42, 7, 255, 255, 8),
       u"[   42|42   |+42|-0042|007|ff|0xff|10]"},
      {winplat::FormatW(u"%c%C%%%.2s|%s", u'W', 'n', u"abc", static_cast<const WCHAR*>(nullptr)),
       u"Wn%ab|(null)"},
      {winplat::FormatW(u"%I64d %lld %hhd", -(int64_t{1} << 40), 5ll, 300), u"-1099511627776 5 44"},
      {winplat::FormatW(u"%d and %d", 1), u"1 and "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
  EXPECT_EQ(winplat::FormatA("%s://%s%s", "https", u"host", "/p"), "https://host/p");

  WCHAR buffer[8];
  EXPECT_EQ(swprintf_s(buffer, 8, u"%s-%d", u"ab", 12), 5);
  EXPECT_EQ(std::u16string(buffer), u"ab-12");
  EXPECT_EQ(swprintf_s(buffer, 8, u"%s", u"too long"), -1);
  EXPECT_EQ(buffer[0], u'\0');
}

TEST(TextGuid, FormatsAndParsesTheWindowsLayout) {
  const GUID plugin = {
      0xA3386E26, 0x46D7, 0x44ED, {0x91, 0x22, 0x4C, 0xA5, 0x73, 0x0E, 0x37, 0x10}};
  const uint8_t bytes[16] = {0x26, 0x6E, 0x38, 0xA3, 0xD7, 0x46, 0xED, 0x44,
                             0x91, 0x22, 0x4C, 0xA5, 0x73, 0x0E, 0x37, 0x10};
  EXPECT_EQ(std::memcmp(&plugin, bytes, 16), 0);

  WCHAR text[39];
  EXPECT_EQ(StringFromGUID2(plugin, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{A3386E26-46D7-44ED-9122-4CA5730E3710}");
  EXPECT_EQ(StringFromGUID2(plugin, text, 38), 0);

  GUID parsed{};
  ASSERT_TRUE(winplat::ParseGuid(u"{a3386e26-46d7-44ed-9122-4ca5730e3710}", &parsed));
  EXPECT_TRUE(IsEqualGUID(parsed, plugin));
  for (const std::u16string bad :
       {u"a3386e26-46d7-44ed-9122-4ca5730e3710", u"[a3386e26-46d7-44ed-9122-4ca5730e3710]",
        u"{a3386e26-46d7-44ed-9122-4ca5730e37g0}", u"{a3386e2646d7-44ed-9122-4ca5730e3710-}"}) {
    EXPECT_FALSE(winplat::ParseGuid(bad, &parsed)) << winplat::WideToUtf8(bad);
  }
}

TEST(TextWideStrings, BoundedCopiesEmptyTheTargetWhenTooSmall) {
  WCHAR buffer[6];
  EXPECT_EQ(wcscpy_s(buffer, 6, u"abc"), 0);
  EXPECT_EQ(wcscat_s(buffer, 6, u"de"), 0);
  EXPECT_EQ(std::u16string(buffer), u"abcde");
  EXPECT_EQ(wcscat_s(buffer, 6, u"f"), ERANGE);
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(wcscpy_s(buffer, 6, u"abcdef"), ERANGE);
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(wcslen(u"four"), 4u);
  EXPECT_LT(wcscmp(u"a", u"b"), 0);
}

}  // namespace

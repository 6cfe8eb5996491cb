// The isolate.ini reader and the silo's form.
#include "frame/isolation_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/delay_loader.h"
#include "machine_root.h"
#include "winplat/text.h"

namespace {

constexpr char16_t kSilo[] = u"{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}";

class IsolationProfileTest : public vntest::MachineRootTest {
 protected:
  // Writes `text` as the file's bytes: UTF-8 (the ANSI code page) or UTF-16LE with its
  // byte-order mark.
  std::u16string Write(const std::u16string& text, bool utf16) {
    std::ofstream file(path_, std::ios::binary | std::ios::trunc);
    if (utf16) {
      file << '\xFF' << '\xFE';
      for (char16_t c : text) file << static_cast<char>(c & 0xFF) << static_cast<char>(c >> 8);
    } else {
      file << winplat::WideToUtf8(text);
    }
    return winplat::Utf8ToWide(path_.string());
  }

  std::u16string Read(const char16_t* key, const std::u16string& file, DWORD size = 64) {
    std::u16string buffer(size, u'#');
    const DWORD length =
        GetIsolationProfileString(key, u"<default>", buffer.data(), size, file.c_str());
    EXPECT_EQ(buffer[length], u'\0');
    return buffer.substr(0, length);
  }

  const std::filesystem::path path_ = machineRoot() / "isolate.ini";
};

TEST_F(IsolationProfileTest, KeysOfTheIsolationSectionAlikeInAnsiAndUtf16) {
  struct Case {
    const char16_t* text;
    const char16_t* silo;
  };
  const Case cases[] = {
      {u"[isolation]\r\nsilo={A}\r\n", u"{A}"},
      {u"; comment\r\n\r\n[ Isolation ]\r\n  Silo  =  {A}  \r\n", u"{A}"},
      {u"[isolation]\r\nsiloX = {A}\r\nsilo={B}\r\n", u"{A}"},  // keys match by prefix
      {u"[isolationXY]\r\nsilo={A}\r\n", u"{A}"},               // and so do sections
      {u"[isolation]\r\nsilo={A}", u"{A}"},                     // the last line needs no end
      {u"[isolation]\r\nsilo = a=b\r\n", u"a=b"},
      {u"[isolation]\r\nsilo={A}\rx\r\n", u"{A}"},
      {u"[isolation]\r\nsilo={A}\nreghive=x\n", u"{A}\nreghive=x\n"},  // lines end at CR LF only
      {u"[isolation]silo={A}", u"<default>"},  // a file whose only line has no CR LF
      {u"[isolation]\nsilo={A}\n", u"<default>"},
      {u"silo={A}\r\n[isolation]\r\n", u"<default>"},
      {u"[other]\r\nsilo={A}\r\n", u"<default>"},
      {u"[isolation]\r\n;silo={A}\r\n# silo={B}\r\n", u"<default>"},
      {u"[isolation]\r\nsilo\r\nsilo={A}\r\n", u"<default>"},  // the first match has no value
      {u"[isolation]\r\nsilo=\r\n", u"<default>"},
      // A later section's key is not the isolation section's.
      {u"[isolation]\r\nreghive=x\r\n[other]\r\nsilo={A}\r\n", u"<default>"},
  };
  for (const Case& c : cases) {
    for (const bool utf16 : {false, true}) {
      EXPECT_EQ(Read(u"silo", Write(c.text, utf16)), c.silo)
          << winplat::WideToUtf8(c.text) << (utf16 ? " (UTF-16)" : " (ANSI)");
    }
  }
}

TEST_F(IsolationProfileTest, MissingOrUnreadableFilesGiveTheDefault) {
  EXPECT_EQ(Read(u"silo", winplat::Utf8ToWide(path_.string())), u"<default>");
  std::ofstream(path_, std::ios::binary) << "[isolation]\r\nsilo=\xC3\x28\r\n";  // bad UTF-8
  EXPECT_EQ(Read(u"silo", winplat::Utf8ToWide(path_.string())), u"<default>");
  std::ofstream(path_, std::ios::binary | std::ios::trunc);
  EXPECT_EQ(Read(u"silo", winplat::Utf8ToWide(path_.string())), u"<default>");

  char16_t buffer[8];
  EXPECT_EQ(GetIsolationProfileString(u"silo", u"x", buffer, 8, nullptr), 0u);
  EXPECT_EQ(GetIsolationProfileString(u"silo", u"x", nullptr, 8, u"/x"), 0u);
}

TEST_F(IsolationProfileTest, ValuesAreCutToTheBuffer) {
  const std::u16string file = Write(u"[isolation]\r\nsilo=0123456789\r\n", false);
  EXPECT_EQ(Read(u"silo", file, 5), u"0123");
  EXPECT_EQ(Read(u"reghive", file, 5), u"<def");
}

TEST_F(IsolationProfileTest, WithoutAKeyTheSectionIsListed) {
  const std::u16string file = Write(
      u"[isolation]\r\nsilo = {A}\r\nreghive= Software\\X \r\nplain\r\n[next]\r\nx=y\r\n", false);
  const std::u16string entries(u"silo={A}\0reghive=Software\\X\0plain\0", 34);
  EXPECT_EQ(Read(nullptr, file), entries);

  std::u16string buffer(12, u'#');
  ASSERT_EQ(GetIsolationProfileString(nullptr, nullptr, buffer.data(), 12, file.c_str()), 10u);
  EXPECT_EQ(buffer, std::u16string(u"silo={A}\0r\0\0", 12));
}

TEST(SiloForm, IsABracedGuidOfHexadecimalDigits) {
  struct Case {
    std::u16string silo;
    bool valid;
  };
  std::u16string notHexAt36 = kSilo;
  notHexAt36[36] = u'G';
  std::u16string noDashAt24 = kSilo;
  noDashAt24[24] = u'0';
  const Case cases[] = {
      {kSilo, true},
      {winplat::ToLower(kSilo), true},
      {notHexAt36, false},
      {u"[0A1B2C3D-4E5F-6789-ABCD-EF0123456789]", false},
      {noDashAt24, false},
      {u"{0A1B2C3D-4E5F-6789-ABCD-EF012345678}", false},
      {u"{0A1B2C3D-4E5F-6789-ABCD-EF01234567890}", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vnTal::CDelayLoader::IsValidSilo(c.silo), c.valid) << winplat::WideToUtf8(c.silo);
  }
}

}  // namespace

// The settings data file reader: the value grammar, sections, the line rule, the reader's
// errors and hostile files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "defsupdate/vns_settings_file.h"
#include "defsupdate/vns_settings_file_parser.h"
#include "machine_root.h"
#include "vns_files.h"
#include "winplat/text.h"

namespace {

using Type = CVNSettingsValue::Type;
using Bytes = std::vector<uint8_t>;

struct Section {
  std::u16string name;
  std::vector<CVNSettingsValue> values;
};

// Keeps every section it is given; answers false from the section named `refused` on.
class CollectingParser : public CVNSettingsFileParser {
 public:
  explicit CollectingParser(std::u16string refused = u"") : refused_(std::move(refused)) {}
  std::vector<Section> sections;

 protected:
  bool OnSection(const std::u16string& name,
                 const std::vector<CVNSettingsValue>& values) override {
    sections.push_back({name, values});
    return name != refused_;
  }

 private:
  std::u16string refused_;
};

class VnsParserTest : public vntest::MachineRootTest {
 protected:
  std::u16string Write(std::u16string_view text) {
    vntest::WriteVnsFile(file_, text);
    return Path();
  }
  std::u16string Path() const { return winplat::Utf8ToWide(file_.string()); }

  // The sections of a file holding `text`.
  std::vector<Section> Sections(std::u16string_view text) {
    CollectingParser parser;
    EXPECT_TRUE(parser.Parse(Write(text).c_str()));
    return parser.sections;
  }

  // The one value of a file holding a section and then `line`.
  CVNSettingsValue OneValue(const std::u16string& line) {
    const std::vector<Section> sections = Sections(u"[K]\n" + line + u"\n");
    EXPECT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections.at(0).values.size(), 1u) << winplat::WideToUtf8(line);
    return sections.at(0).values.at(0);
  }

  // The text of the runtime_error the reader throws for the file as it stands.
  std::string ReaderError() {
    try {
      CVNSettingsFile file(Path().c_str());
    } catch (const std::runtime_error& error) {
      return error.what();
    }
    return "";
  }

  const std::filesystem::path file_ = machineRoot() / "test.vns";
};

TEST_F(VnsParserTest, ValueGrammar) {
  struct Case {
    std::u16string line;
    Type type;
    std::u16string name;
    std::u16string text;
    uint32_t dword;
    Bytes bytes;
  };
  const Case cases[] = {
      {u"\"a\"=\"text\"", Type::kString, u"a", u"text", 0, {}},
      {u"\"a\"=\"\"", Type::kString, u"a", u"", 0, {}},
      {u"\"n\\\"q\\\\x\\y\"=\"1\"", Type::kString, u"n\"q\\xy", u"1", 0, {}},
      {u"\"a\"=\"say \\\"hi\\\" c:\\\\dir\"", Type::kString, u"a", u"say \"hi\" c:\\dir", 0, {}},
      {u"\"a\"=\"in\"ner\"", Type::kString, u"a", u"inner", 0, {}},
      {u"\"a\"=dword:10", Type::kDword, u"a", u"", 16, {}},
      {u"\"a\"=dword:0000001f", Type::kDword, u"a", u"", 31, {}},
      {u"\"a\"=dword:zz", Type::kDword, u"a", u"", 0, {}},
      {u"\"a\"=dword:100000000", Type::kDword, u"a", u"", 0xFFFFFFFF, {}},
      {u"\"a\"=dword", Type::kDword, u"a", u"", 0, {}},
      {u"\"a\"=hex:01,ff,100", Type::kBinary, u"a", u"", 0, {0x01, 0xFF, 0x00}},
      {u"\"a\"=hex:01,,02", Type::kBinary, u"a", u"", 0, {0x01, 0x02}},
      {u"\"a\"=hex: 0x1f, -1 ,+2", Type::kBinary, u"a", u"", 0, {0x1F, 0xFF, 0x02}},
      {u"\"a\"=hex:", Type::kBinary, u"a", u"", 0, {}},
      {u"\"a\"=hex:1ffffffff", Type::kBinary, u"a", u"", 0, {0xFF}},
      // No value: a blank before '=', another type word, a line ending inside or right
      // after the name, a name ending in a lone backslash, a NUL in the name.
      {u"\"x\" =dword:1", Type::kNone, u"", u"", 0, {}},
      {u"\"a\"=Hex:01", Type::kNone, u"", u"", 0, {}},
      {u"\"a\"=qword:01", Type::kNone, u"", u"", 0, {}},
      {u"\"open", Type::kNone, u"", u"", 0, {}},
      {u"\"a\"", Type::kNone, u"", u"", 0, {}},
      {u"\"a\\", Type::kNone, u"", u"", 0, {}},
      {std::u16string(u"\"a\0b\"=\"x\"", 10), Type::kNone, u"", u"", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(winplat::WideToUtf8(c.line));
    const CVNSettingsValue value = OneValue(c.line);
    EXPECT_EQ(value.type(), c.type);
    EXPECT_EQ(value.name(), c.name);
    EXPECT_EQ(value.text(), c.text);
    EXPECT_EQ(value.dword(), c.dword);
    EXPECT_EQ(value.bytes(), c.bytes);
  }
}

TEST_F(VnsParserTest, BinaryListsContinueOnTheNextLinesOfTheFile) {
  const std::vector<Section> sections = Sections(
      u"[K]\r\n\"a\"=hex:01,\\\r\n  02,03,\\\r\n[zzz]\r\n\"b\"=hex:04,\\");
  ASSERT_EQ(sections.size(), 1u);
  ASSERT_EQ(sections[0].values.size(), 2u);
  // The continuation lines are consumed whole, untrimmed, and never read as lines.
  EXPECT_EQ(sections[0].values[0].bytes(), (Bytes{0x01, 0x02, 0x03}));
  EXPECT_EQ(sections[0].values[1].bytes(), Bytes{0x04});
}

TEST_F(VnsParserTest, SectionsAndTheLinesAroundThem) {
  const std::vector<Section> sections = Sections(
      u"\"early\"=dword:1\n"
      u"; a comment\n"
      u"   \n"
      u"[]\n"
      u"\"dropped\"=dword:2\n"
      u"[[[\n"
      u"\"alsoDropped\"=dword:3\n"
      u"  [First]]  \r\n"
      u"\"a\"=dword:4\n"
      u"junk \"b\"=dword:5\n"
      u"\t\"tabbed\"=dword:6\n"
      u"[First]\n"
      u"\"c\"=\"x\"\n"
      u"\"d\" =dword:7\n");
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].name, u"First");
  ASSERT_EQ(sections[0].values.size(), 1u);
  EXPECT_EQ(sections[0].values[0].name(), u"a");
  // The same name twice gives two sections; a value line that gives nothing is listed.
  EXPECT_EQ(sections[1].name, u"First");
  ASSERT_EQ(sections[1].values.size(), 2u);
  EXPECT_EQ(sections[1].values[1].type(), Type::kNone);
}

TEST_F(VnsParserTest, LinesLoseTheirCrCountNotTheCrAtItsPlace) {
  // A CR in the middle of a line stays; the line then loses its last character.
  const std::vector<Section> sections = Sections(u"[K]\n\"a\"=\"b\rcd\n\"e\"=\"fg\"");
  ASSERT_EQ(sections.size(), 1u);
  ASSERT_EQ(sections[0].values.size(), 2u);
  EXPECT_EQ(sections[0].values[0].text(), u"b\rc");
  EXPECT_EQ(sections[0].values[1].text(), u"fg");  // last line without LF
}

TEST_F(VnsParserTest, OnlyTheMarkGivesNoSectionAndARefusedSectionStopsTheParse) {
  CollectingParser empty;
  EXPECT_TRUE(empty.Parse(Write(u"").c_str()));
  EXPECT_TRUE(empty.sections.empty());

  CollectingParser refusing(u"B");
  EXPECT_FALSE(refusing.Parse(Write(u"[A]\n[B]\n[C]\n").c_str()));
  EXPECT_EQ(refusing.sections.size(), 2u);
  EXPECT_FALSE(refusing.Parse(nullptr));
}

TEST_F(VnsParserTest, ReaderErrors) {
  EXPECT_EQ(ReaderError(), "Errorno 2 opening existing file " + file_.string());
  for (const std::string& bytes : {std::string(""), std::string("\xFF"), std::string("[K]\n"),
                                  std::string("\xFE\xFF\0[", 4)}) {
    vntest::WriteBytes(file_, bytes);
    EXPECT_EQ(ReaderError(), "Not a unicode file.") << bytes.size();
  }
  // Anything but a regular file is refused before it is read; a FIFO does not block.
  std::filesystem::remove(file_);
  std::filesystem::create_directory(file_);
  EXPECT_EQ(ReaderError(), "Errorno 13 opening existing file " + file_.string());
  std::filesystem::remove(file_);
  ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
  EXPECT_EQ(ReaderError(), "Errorno 13 opening existing file " + file_.string());
  std::filesystem::remove(file_);
  // Beyond the size bound nothing is read.
  vntest::WriteBytes(file_, "\xFF\xFE");
  std::filesystem::resize_file(file_, CVNSettingsFile::kMaxFileBytes + 1);
  EXPECT_EQ(ReaderError(), "File too large.");
}

TEST_F(VnsParserTest, OddBytesAndLoneSurrogatesAreOnlyCharacters) {
  // An odd last byte is dropped; lone surrogates pass through as they are.
  vntest::WriteBytes(file_, "\xFF\xFE" + vntest::Utf16Bytes(u"[K]\n\"a\"=\"\xD800x\xDC00\"") + "Z");
  CollectingParser parser;
  ASSERT_TRUE(parser.Parse(Path().c_str()));
  ASSERT_EQ(parser.sections.size(), 1u);
  ASSERT_EQ(parser.sections[0].values.size(), 1u);
  EXPECT_EQ(parser.sections[0].values[0].text(), u"\xD800x\xDC00");
}

TEST_F(VnsParserTest, LongHostileLinesParseInLinearTime) {
  // A hex list of a million blanks and signs, and a continuation chain of 100000 lines.
  std::u16string text = u"[K]\n\"a\"=hex:" + std::u16string(1000000, u' ') +
                        std::u16string(1000000, u'+') + u"7\n\"b\"=hex:";
  for (int i = 0; i < 100000; ++i) text += u"1,\\\n";
  text += u"2\n";
  const std::vector<Section> sections = Sections(text);
  ASSERT_EQ(sections.size(), 1u);
  ASSERT_EQ(sections[0].values.size(), 2u);
  EXPECT_EQ(sections[0].values[0].bytes(), Bytes{0x07});
  EXPECT_EQ(sections[0].values[1].bytes().size(), 100001u);
}

}  // namespace

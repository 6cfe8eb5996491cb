#include "rules/io/rule_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine_root.h"
#include "rules_io_support.h"

namespace rules {
namespace {

struct SeenLine {
  std::string text;
  std::string tag;
  std::string value;
  bool operator==(const SeenLine& other) const {
    return text == other.text && tag == other.tag && value == other.value;
  }
};

std::ostream& operator<<(std::ostream& out, const SeenLine& line) {
  return out << "{\"" << line.text << "\", \"" << line.tag << "\", \"" << line.value << "\"}";
}

std::vector<SeenLine> LinesOf(std::string_view text) {
  std::vector<SeenLine> lines;
  RuleLineReader reader(text);
  RuleLine line;
  while (reader.Next(line)) {
    lines.push_back({std::string(line.text), std::string(line.tag), std::string(line.value)});
  }
  return lines;
}

TEST(RuleLineTest, CutsTagAndValueByPosition) {
  struct Case {
    std::string_view line;
    SeenLine expected;
  };
  const std::vector<Case> cases = {
      {"<URL>http://a.example/</URL>",
       {"<URL>http://a.example/</URL>", "<URL>", "http://a.example/"}},
      {"  <Upgrade>", {"  <Upgrade>", "<Upgrade>", ""}},
      {"<Domain>no closing tag", {"<Domain>no closing tag", "<Domain>", ""}},
      {"<Trusted.Domain D=\"b.example\">",
       {"<Trusted.Domain D=\"b.example\">", "<Trusted.Domain D=\"b.example\">", ""}},
      {"plain text", {"plain text", "", ""}},
      {"<unclosed", {"<unclosed", "", ""}},
      {"<k></k>", {"<k></k>", "<k>", ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LinesOf(c.line), std::vector<SeenLine>{c.expected}) << c.line;
}

TEST(RuleLineTest, ReadsEveryLineWhateverTheLineEnds) {
  // A CR before the LF stays in the line, one after it is skipped (so a blank CR LF line
  // is empty); blank lines do not end the text, and a last line without LF is read.
  EXPECT_EQ(LinesOf("<a>1</a>\r\n\r\n<b>2</b>\r\n"),
            (std::vector<SeenLine>{
                {"<a>1</a>\r", "<a>", "1"}, {"", "", ""}, {"<b>2</b>\r", "<b>", "2"}}));
  EXPECT_EQ(LinesOf("<a>1</a>\n\n<b>2</b>\n\r<c>3</c>"),
            (std::vector<SeenLine>{{"<a>1</a>", "<a>", "1"},
                                   {"", "", ""},
                                   {"<b>2</b>", "<b>", "2"},
                                   {"<c>3</c>", "<c>", "3"}}));
  EXPECT_EQ(LinesOf(std::string_view("<a>1</a>\n\0<b>2</b>\n", 19)),
            (std::vector<SeenLine>{{"<a>1</a>", "<a>", "1"}}));
  EXPECT_TRUE(LinesOf("").empty());
}

class RuleLineTraceTest : public vntest::MachineRootTest {};

TEST_F(RuleLineTraceTest, OverlongLinesAreRefusedWithAWarningNeverCut) {
  testing::TraceCapture traces(machineRoot() / "trace.log", 3);
  const std::string longValue(RuleLineReader::kMaxValueLength + 1, 'x');
  const std::string longTag = "<" + std::string(RuleLineReader::kMaxTagLength - 2, 't') + ">";
  const std::string text = "<Domain>bank.example" + longValue + "</Domain>\n" + longTag + "v<\n" +
                           "<Domain>" + std::string(RuleLineReader::kMaxValueLength, 'y') +
                           "</Domain>\n";
  const std::vector<SeenLine> lines = LinesOf(text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].tag, longTag);
  EXPECT_EQ(lines[1].value.size(), RuleLineReader::kMaxValueLength);
  ASSERT_EQ(traces.Records().size(), 1u);
  EXPECT_EQ(traces.FirstArguments()[0], "Rule line refused: tag or value too long");
}

}  // namespace
}  // namespace rules

#include "rules/io/rule_line.h"

#include <cstdint>

#include "frame/trace.h"

VN_TRACE_UNIT(0x9d07be53, 0x1f4a, 0x4c88, 0xb2, 0x6e, 0x05, 0x9b, 0x3a, 0xd4, 0x71, 0xc0);

namespace rules {

RuleLine ParseRuleLine(std::string_view text) {
  RuleLine line;
  line.text = text;
  const size_t open = text.find('<');
  if (open == std::string_view::npos) return line;
  const size_t close = text.find('>', open + 1);
  if (close == std::string_view::npos) return line;
  line.tag = text.substr(open, close - open + 1);
  const size_t next = text.find('<', close + 1);
  if (next != std::string_view::npos) line.value = text.substr(close + 1, next - close - 1);
  return line;
}

RuleLineReader::RuleLineReader(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

bool RuleLineReader::Next(RuleLine& line) {
  while (cursor_ < text_.size()) {
    size_t end = text_.find('\n', cursor_);
    if (end == std::string_view::npos) end = text_.size();
    const std::string_view text = text_.substr(cursor_, end - cursor_);
    cursor_ = end + 1;
    if (cursor_ < text_.size() && text_[cursor_] == '\r') ++cursor_;
    ++lineNumber_;

    line = ParseRuleLine(text);
    if (line.tag.size() <= kMaxTagLength && line.value.size() <= kMaxValueLength) return true;
    VN_TRACE_WARNING(10, "Rule line refused: tag or value too long",
                     static_cast<uint32_t>(lineNumber_), static_cast<uint32_t>(text.size()));
  }
  return false;
}

bool ForEachRuleLine(std::string_view text, ReadPacing pacing,
                     const std::function<bool(const RuleLine&)>& onLine) {
  Throttle throttle(pacing);
  RuleLineReader lines(text);
  RuleLine line;
  while (throttle.BeforeLine(), lines.Next(line)) {
    if (!onLine(line)) return false;
  }
  return true;
}

}  // namespace rules

// The line format of the rule files: one element per line, a tag cut from the first '<'
// to the next '>', and a value running from there to the next '<'. RuleLineReader walks a
// text line by line without copying or changing it. Lines end at LF (a CR right after the
// LF is skipped, one right before it stays in the line); blank lines are handed out like
// any other, a last line without LF is read, and a line whose tag or value exceeds its
// limit is refused with a warning, never cut. One reader belongs to one thread.

#ifndef RULES_IO_RULE_LINE_H_
#define RULES_IO_RULE_LINE_H_

#include <cstddef>
#include <functional>
#include <string_view>

#include "rules/io/throttle.h"

namespace rules {

struct RuleLine {
  // The whole line without its LF.
  std::string_view text;
  // "<...>", or empty when the line has none.
  std::string_view tag;
  // The bytes after the tag up to the next '<'; empty when no '<' follows.
  std::string_view value;
};

class RuleLineReader {
 public:
  // The longest tag and value a line may hold, in bytes.
  static constexpr size_t kMaxTagLength = 1023;
  static constexpr size_t kMaxValueLength = 63999;

  // Reads `text` up to its first zero byte; the text must outlive the reader.
  explicit RuleLineReader(std::string_view text);

  // The next line that is not refused; false at the end of the text.
  bool Next(RuleLine& line);

 private:
  std::string_view text_;
  size_t cursor_ = 0;
  size_t lineNumber_ = 0;
};

// The tag and value of one line of text (without its LF).
RuleLine ParseRuleLine(std::string_view text);

// Hands every line of `text` to `onLine`, throttled; stops with false as soon as `onLine`
// returns false.
bool ForEachRuleLine(std::string_view text, ReadPacing pacing,
                     const std::function<bool(const RuleLine&)>& onLine);

// Hands every line of `text` to `handler.OnLine` the same way.
template <class Handler>
bool ReadLinesWith(std::string_view text, ReadPacing pacing, Handler&& handler) {
  return ForEachRuleLine(text, pacing,
                         [&handler](const RuleLine& line) { return handler.OnLine(line); });
}

}  // namespace rules

#endif  // RULES_IO_RULE_LINE_H_

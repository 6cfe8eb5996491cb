/*
 * Reads the file line by line and delivers a section only when the next section line or the end of
 * the file closes it, since its values are still being collected until then.
 */
#include "defsupdate/vns_settings_file_parser.h"

#include "defsupdate/vns_settings_file.h"

namespace {

bool IsTrimmed(char16_t c) { return c == u' ' || c == u'\r' || c == u'\n'; }

// The name of the section line `line`, which starts with '['.
std::u16string SectionName(std::u16string_view line) {
  const size_t first = line.find_first_not_of(u'[');
  const size_t last = line.find_last_not_of(u']');
  // For "[]" first is 1 and last is 0, and "[" has no first at all; both give an empty name, which
  // Parse treats as no section.
  if (first == std::u16string_view::npos || last == std::u16string_view::npos || last < first) {
    return {};
  }
  return std::u16string(line.substr(first, last - first + 1));
}

}  // namespace

std::u16string_view CVNSettingsFileParser::TrimLine(std::u16string_view line) {
  while (!line.empty() && IsTrimmed(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsTrimmed(line.back())) line.remove_suffix(1);
  return line;
}

bool CVNSettingsFileParser::Parse(const char16_t* path) {
  if (path == nullptr) return false;
  CVNSettingsFile file(path);
  std::u16string section;
  std::vector<CVNSettingsValue> values;
  std::u16string line;
  while (file.ReadLine(line)) {
    const std::u16string_view trimmed = TrimLine(line);
    if (trimmed.empty()) continue;
    if (trimmed.front() == u'"') {
      // The constructor may read continuation lines from file, so the next ReadLine goes on after
      // them.
      values.emplace_back(std::u16string(trimmed), file);
    } else if (trimmed.front() == u'[') {
      if (!section.empty() && !OnSection(section, values)) return false;
      values.clear();
      section = SectionName(trimmed);
    }
  }
  // No section line follows the last section, so it is delivered here.
  return section.empty() || OnSection(section, values);
}

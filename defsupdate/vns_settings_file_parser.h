// CVNSettingsFileParser walks a settings data file and hands each section, with its
// values in file order, to OnSection. A trimmed line (blanks, CR and LF cut at both ends;
// tabs kept) that starts with '[' opens the section it names (from its first character
// that is not '[' to its last that is not ']'); one that starts with '"' is a value of
// the current section; every other line is ignored. Values before the first section with
// a name, and those of a section without one, are never delivered. One thread at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "defsupdate/vns_settings_value.h"

class CVNSettingsFileParser {
 public:
  CVNSettingsFileParser() = default;
  virtual ~CVNSettingsFileParser() = default;
  CVNSettingsFileParser(const CVNSettingsFileParser&) = delete;
  CVNSettingsFileParser& operator=(const CVNSettingsFileParser&) = delete;

  // Parses the file at `path`: true when every section was taken; false for a null path
  // or as soon as OnSection answers false (the rest of the file is not read). The file's
  // std::runtime_error (CVNSettingsFile) reaches the caller.
  bool Parse(const char16_t* path);

  // `line` without blanks, CR and LF at either end.
  static std::u16string_view TrimLine(std::u16string_view line);

 protected:
  // One section with a name and its values (kNone values included); false stops the parse.
  virtual bool OnSection(const std::u16string& name,
                         const std::vector<CVNSettingsValue>& values) = 0;
};

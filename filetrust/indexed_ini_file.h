// CIndexedIniFile is an INI text in memory read once, at construction, into an index of
// its lines, so that each lookup costs a search of the section headers and a scan of one
// section instead of a read of the whole text. Every lookup answers as CIniFile::getValue
// reading the text would: the first matching header counts, a line starting with '['
// ends a section, and the text ends where the line reader stopped, with the reader's
// error when it stopped at an invalid character. The index takes at most about three
// times the text's size. Read-only after construction; one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filetrust/errors.h"
#include "filetrust/file.h"
#include "filetrust/ini_file.h"

namespace gfs {

class CIndexedIniFile : public CIniFile {
 public:
  // Indexes contents (null: an empty text), which fileName names in messages.
  CIndexedIniFile(const std::u16string& fileName, CFileBytes contents);
  CIndexedIniFile(const CIndexedIniFile&) = delete;
  CIndexedIniFile& operator=(const CIndexedIniFile&) = delete;
  ~CIndexedIniFile() override;

  // The value of key in section from the index; false when the section or the key is
  // not there. Throws what reading the text up to there would throw.
  bool getValue(const std::u16string& section, const std::u16string& key,
                std::u16string& value) override;

 private:
  // The line of lines_ that starts at offset.
  std::string_view lineAt(uint32_t offset) const;
  // Where reading the text ended without the value: false, or the reader's error.
  bool endOfText() const;

  // Every non-empty line the reader gave, each followed by '\n'. Empty lines can neither
  // start a section nor hold a key.
  std::string lines_;
  // Offsets in lines_ of the lines that start with '[', ordered by their text without
  // regard to ASCII case, and by position among equal texts.
  std::vector<uint32_t> headers_;
  // The error the reader stopped at, if any.
  std::optional<gfsruntime_error> readError_;
};

}  // namespace gfs

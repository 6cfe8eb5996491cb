/*
 * Copies the non-empty lines of a text into one string, sorts the offsets of its section headers,
 * and answers lookups by binary search followed by a scan of the section found. The constructor
 * does all the reading through the base class's open and getLine; getValue then works on the index
 * alone.
 */
#include "filetrust/indexed_ini_file.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "filetrust/ascii_case.h"
#include "filetrust/text_conversion.h"

namespace gfs {

namespace {

// The text to index: no bytes stand for an empty text, never for the file of that name.
CFileBytes textOf(CFileBytes contents) {
  return contents ? std::move(contents) : std::make_shared<const std::vector<uint8_t>>();
}

}  // namespace

CIndexedIniFile::CIndexedIniFile(const std::u16string& fileName, CFileBytes contents)
    : CIniFile(fileName, textOf(std::move(contents))) {
  open();
  try {
    const char* line = nullptr;
    size_t length = 0;
    while (getLine(line, length)) {
      if (length == 0) continue;
      // Taken before the append, so the offset is where this line will begin.
      if (line[0] == '[') headers_.push_back(static_cast<uint32_t>(lines_.size()));
      lines_.append(line, length).push_back('\n');
    }
  } catch (const gfsruntime_error& e) {
    // Lines read before the error stay indexed, so a lookup they can answer still succeeds;
    // endOfText throws for the others.
    readError_ = e;
  }
  close();
  // Stability keeps equal headers in text order, so lower_bound lands on the earliest. "[B]" at 0
  // and "[a]" at 4 become the order 4, 0.
  std::stable_sort(headers_.begin(), headers_.end(), [this](uint32_t a, uint32_t b) {
    return lessIgnoringCase(lineAt(a), lineAt(b));
  });
}

CIndexedIniFile::~CIndexedIniFile() = default;

bool CIndexedIniFile::getValue(const std::u16string& section, const std::u16string& key,
                               std::u16string& value) {
  std::string header;
  std::string keyPrefix;
  // A name that cannot be converted is not listed: a lossy header could match any line.
  if (!lookupTexts(section, key, header, keyPrefix)) return false;
  const auto found = std::lower_bound(headers_.begin(), headers_.end(), header,
                                      [this](uint32_t offset, const std::string& text) {
                                        return lessIgnoringCase(lineAt(offset), text);
                                      });
  if (found == headers_.end() || !equalsIgnoringCase(lineAt(*found), header)) return endOfText();
  // The matched line is as long as header, and one more byte skips its line feed: "[a]" at 4
  // starts the scan at 8.
  for (size_t offset = *found + header.size() + 1; offset < lines_.size();) {
    const std::string_view line = lineAt(static_cast<uint32_t>(offset));
    if (startsWithIgnoringCase(line, keyPrefix)) {
      const std::string_view rest = line.substr(keyPrefix.size());
      return convertUtf8ToUtf16(rest.data(), rest.size(), value) == kUtfOk;
    }
    if (line[0] == '[') return false;
    offset += line.size() + 1;
  }
  return endOfText();
}

std::string_view CIndexedIniFile::lineAt(uint32_t offset) const {
  const size_t end = lines_.find('\n', offset);
  return std::string_view(lines_).substr(offset, end - offset);
}

bool CIndexedIniFile::endOfText() const {
  if (readError_) throw *readError_;
  return false;
}

}  // namespace gfs

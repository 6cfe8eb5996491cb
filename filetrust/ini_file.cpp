/*
 * Serves lookups line by line from a block that is filled either from an open file or from bytes
 * in memory. getValue calls open, which rewinds the source and empties the cache, and then getLine
 * until the section and key are found. getLine refills through refillBehind, fill and readText.
 * The pointers it hands out lead into the block and hold only until the next getLine or open.
 */
#include "filetrust/ini_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "filetrust/ascii_case.h"
#include "filetrust/errors.h"
#include "filetrust/file_size_limit.h"
#include "filetrust/regular_file.h"
#include "filetrust/text_conversion.h"
#include "winplat/text.h"

namespace gfs {
namespace {

// A line is scanned only while this many bytes of it are in the block, so that a
// multibyte character or a CR LF pair never straddles a refill.
constexpr size_t kRefillMargin = 5;

bool isBlank(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
         byte == '\r';
}

// Closes the reader's file at the end of a lookup unless it is to stay open.
class CloseUnlessKept {
 public:
  CloseUnlessKept(CIniFile& file, const uint32_t& keepOpen) : file_(file), keepOpen_(keepOpen) {}
  CloseUnlessKept(const CloseUnlessKept&) = delete;
  CloseUnlessKept& operator=(const CloseUnlessKept&) = delete;
  ~CloseUnlessKept() {
    if (keepOpen_ == 0) file_.close();
  }

 private:
  CIniFile& file_;
  // Held by reference, so the flag's value at the end of the lookup decides, not the one at its
  // start.
  const uint32_t& keepOpen_;
};

}  // namespace

void CIniFile::CGetLineCache::fill(size_t offset, CIniFile& source) {
  if (endOfFile) return;
  // One byte stays free for the terminating zero: an empty block takes 8191 bytes, and one that
  // keeps 100 takes 8091.
  const size_t wanted = kBlockSize - 1 - offset;
  const ssize_t got = source.readText(block + offset, wanted);
  if (got < 0) throw file_io_error(u"CIniFile::CGetLineCache::fill()", u"error reading from file");
  count = offset + static_cast<size_t>(got);
  block[count] = 0;
  // A text of exactly 8191 bytes fills the block without setting this; the next fill then gets 0
  // bytes and does.
  if (static_cast<size_t>(got) < wanted) endOfFile = true;
}

void CIniFile::CGetLineCache::reset() {
  count = 0;
  endOfFile = false;
  nextLine = 0;
}

CIniFile::CIniFile(const std::u16string& fileName) : CFile(fileName) {}

CIniFile::CIniFile(const std::u16string& fileName, CFileBytes contents)
    : CFile(fileName), contents_(std::move(contents)) {}

CIniFile::~CIniFile() = default;

void CIniFile::clear() {
  close();
  keepOpen = 0;
}

void CIniFile::close() { handle.reset(); }

void CIniFile::open() {
  constexpr char16_t kLabel[] = u"CIniFile::open()";
  if (contents_) {
    contentsOffset_ = 0;
  } else if (handle.isOpen()) {
    if (::lseek(handle.get(), 0, SEEK_SET) != 0) {
      throw file_io_error(kLabel, name, static_cast<uint32_t>(errno));
    }
  } else {
    CRegularFile file;
    if (!file.open(getMultiByteName())) {
      throw file_io_error(kLabel, name, static_cast<uint32_t>(errno));
    }
    file.requireRegular(kLabel, name, kFileSizeLimit);
    handle = file.release();
  }
  // Bytes cached from the earlier position would otherwise be served before the first line.
  if (cache) cache->reset();
}

bool CIniFile::getValue(const std::u16string& section, const std::u16string& key,
                        std::u16string& value) {
  std::string header;
  std::string keyPrefix;
  // Converted before the file is opened but judged after it, so a file that cannot be opened
  // throws even for an unconvertible name.
  const bool converted = lookupTexts(section, key, header, keyPrefix);
  open();
  const CloseUnlessKept closer(*this, keepOpen);
  // A name that cannot be converted is not listed: a lossy header could match any line.
  if (!converted) return false;

  const char* line = nullptr;
  size_t length = 0;
  bool inSection = false;
  // The search stops at the first matching header; a later section of the same name is not
  // consulted.
  while (!inSection && getLine(line, length)) {
    inSection = equalsIgnoringCase({line, length}, header);
  }
  if (!inSection) return false;
  while (getLine(line, length)) {
    // The line must begin with the key and "=" directly: for key "SHA1", "SHA1 = x" does not
    // match, and "SHA1= x" gives " x". This test precedes the one for '[', so a key that itself
    // starts with '[' can still be found.
    if (startsWithIgnoringCase({line, length}, keyPrefix)) {
      return convertUtf8ToUtf16(line + keyPrefix.size(), length - keyPrefix.size(), value) ==
             kUtfOk;
    }
    if (length > 0 && line[0] == '[') return false;
  }
  return false;
}

bool CIniFile::lookupTexts(const std::u16string& section, const std::u16string& key,
                           std::string& header, std::string& keyPrefix) {
  return convertUtf16ToUtf8(u"[" + section + u"]", header) == kUtfOk &&
         convertUtf16ToUtf8(key + u"=", keyPrefix) == kUtfOk;
}

bool CIniFile::getLine(const char*& start, size_t& length) {
  if (!cache) cache = std::make_unique<CGetLineCache>();
  CGetLineCache& blockCache = *cache;
  // nextLine can lie one past count when the last line ended at the terminating zero. An empty
  // text gives one empty line here and false on the next call.
  if (blockCache.nextLine >= blockCache.count) {
    if (blockCache.endOfFile) return false;
    blockCache.reset();
    blockCache.fill(0, *this);
  }
  size_t lineStart = blockCache.nextLine;
  size_t position = lineStart;
  size_t comment = std::string::npos;
  for (;;) {
    // With 8191 bytes in the block, the refill comes when position reaches 8187. Once the text has
    // ended there is nothing to wait for, and the terminating zero stops the scan.
    if (position + kRefillMargin > blockCache.count && !blockCache.endOfFile) {
      const size_t shift = lineStart;
      if (!refillBehind(lineStart, position)) return false;
      // The line has moved to the block's start, so the index moves with it: a ';' at 8100 in a
      // line starting at 8000 is now at 100.
      if (comment != std::string::npos) comment -= shift;
      continue;
    }
    const char byte = blockCache.block[position];
    if (byte == '\0' || byte == '\r' || byte == '\n') break;
    // Overwritten at each semicolon, so "a=1;2;note" is cut to "a=1;2".
    if (byte == ';') comment = position;
    size_t step = 1;
    if (static_cast<unsigned char>(byte) >= 0x80) {
      // Steps over a whole character at a time, inside comments too; a malformed one ends the
      // reading with an exception.
      step = winplat::Utf8SequenceLength(blockCache.block + position, blockCache.count - position);
      if (step == 0) {
        throw gfsruntime_error(u"CIniFile::getLine()",
                               u"could not determine multibyte char length.");
      }
    }
    position += step;
  }
  // The line feed of a CR LF pair belongs to this line's end.
  size_t next = position + 1;
  if (blockCache.block[position] == '\r' && next < blockCache.count &&
      blockCache.block[next] == '\n') {
    ++next;
  }
  blockCache.nextLine = next;
  // The comment starts at the last ';'; trailing blanks go, leading blanks stay.
  size_t end = comment != std::string::npos ? comment : position;
  while (end > lineStart && isBlank(blockCache.block[end - 1])) --end;
  start = blockCache.block + lineStart;
  length = end - lineStart;
  return true;
}

ssize_t CIniFile::readText(char* buffer, size_t size) {
  if (!contents_) return readFully(handle.get(), buffer, size);
  // The offset grows only by what was copied, so it stays within the size and the subtraction
  // cannot wrap.
  const size_t count = std::min(size, contents_->size() - contentsOffset_);
  if (count > 0) std::memcpy(buffer, contents_->data() + contentsOffset_, count);
  contentsOffset_ += count;
  return static_cast<ssize_t>(count);
}

bool CIniFile::refillBehind(size_t& lineStart, size_t& position) {
  // Nothing lies before the line that could be dropped to make room.
  if (lineStart == 0) return false;
  CGetLineCache& blockCache = *cache;
  const size_t kept = blockCache.count - lineStart;
  // The two ranges can overlap, which memcpy does not allow.
  std::memmove(blockCache.block, blockCache.block + lineStart, kept);
  position -= lineStart;
  lineStart = 0;
  blockCache.count = kept;
  blockCache.fill(kept, *this);
  return true;
}

}  // namespace gfs

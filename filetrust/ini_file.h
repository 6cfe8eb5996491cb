// CIniFile reads values out of an INI text, the form of a guard file: a named regular file
// of at most kFileSizeLimit bytes, or bytes already in memory. It reads byte-wise through a
// line cache of one 8 KiB block, matches section headers and keys without regard to ASCII
// case, and decodes values from strict UTF-8. A file stays open between lookups until the
// reader is cleared or destroyed. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "filetrust/file.h"
#include "filetrust/file_descriptor.h"

namespace gfs {

class CIniFile : public CFile {
 public:
  explicit CIniFile(const std::u16string& fileName);
  // Reads contents instead of opening fileName, which still names the file in messages.
  CIniFile(const std::u16string& fileName, CFileBytes contents);
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;
  ~CIniFile() override;

  // Closes the file and keeps it closed after each later lookup; name and SHA-1 stay.
  void clear() override;
  // The value of key in section; false when the section or the key is not there.
  virtual bool getValue(const std::u16string& section, const std::u16string& key,
                        std::u16string& value);
  // Closes the file when it is open.
  virtual void close();

  // Opens the file, or goes back to its start when it is open; getLine then reads
  // from the first line.
  void open();
  // The next line (comment and trailing blanks cut), as start and length within the
  // cache; false at the end of the file or at a line longer than the cache.
  bool getLine(const char*& start, size_t& length);

 protected:
  // The UTF-8 header line "[section]" and key prefix "key=" a lookup matches lines
  // against; false when either name has no UTF-8 form.
  static bool lookupTexts(const std::u16string& section, const std::u16string& key,
                          std::string& header, std::string& keyPrefix);

 private:
  // One block of the file and the reading position within it.
  struct CGetLineCache {
    static constexpr size_t kBlockSize = 8192;

    // Reads behind offset from source until the block is full or the text ends.
    void fill(size_t offset, CIniFile& source);
    // Forgets the block's contents.
    void reset();

    char block[kBlockSize];
    size_t count = 0;
    bool endOfFile = false;
    size_t nextLine = 0;
  };

  // Reads up to size bytes of the text at the reading position; fewer only at its end.
  ssize_t readText(char* buffer, size_t size);
  // Moves the unfinished line at lineStart to the block's start and reads behind it;
  // false when the line already starts there (it is longer than the block).
  bool refillBehind(size_t& lineStart, size_t& position);

  uint32_t keepOpen = 1;
  FileDescriptor handle;
  std::unique_ptr<CGetLineCache> cache;
  // The text when it was given in memory, and the reading position within it.
  CFileBytes contents_;
  size_t contentsOffset_ = 0;
};

}  // namespace gfs

// CVNSettingsFile loads a settings data file (".vns": UTF-16 little-endian text after the
// byte-order mark FF FE) whole and hands out its lines. A line ends at LF; its text is
// its first n characters, n being the number of characters in it that are not CR, so a
// CR before the LF is left out. An odd last byte is no character and is dropped. Only a
// regular file of at most kMaxFileBytes is read, in one go, and never again. One thread
// at a time.
#pragma once

#include <cstdint>
#include <string>

class CVNSettingsFile {
 public:
  // The largest file read.
  static constexpr uint64_t kMaxFileBytes = 64 * 1024 * 1024;

  // Loads the file at `path`. Throws std::runtime_error with "Errorno <errno> opening
  // existing file <path>" when it does not open (or is no regular file), "_stat() failed."
  // when its size cannot be read, "Not a unicode file." without the byte-order mark,
  // "File too large." above kMaxFileBytes, "fread() failed." when fewer bytes arrive than
  // its size promised.
  explicit CVNSettingsFile(const char16_t* path);
  virtual ~CVNSettingsFile() = default;
  CVNSettingsFile(const CVNSettingsFile&) = delete;
  CVNSettingsFile& operator=(const CVNSettingsFile&) = delete;

  // The text of the next line into `line`, and the read position past its LF; false at
  // the end of the content.
  bool ReadLine(std::u16string& line);

 private:
  std::u16string content_;
  size_t position_ = 0;  // in characters
  bool loaded_ = false;
  uint64_t byteCount_ = 0;  // of the content after the byte-order mark
};

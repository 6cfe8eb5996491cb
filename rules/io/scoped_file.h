// ScopedFile owns one open file of the platform's file calls and closes it when it goes
// out of scope; paths are UTF-8. It reads and writes whole byte ranges, looping over the
// platform's 32-bit transfer sizes. One thread at a time per object.

#ifndef RULES_IO_SCOPED_FILE_H_
#define RULES_IO_SCOPED_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "winplat/types.h"

namespace rules {

class ReplacingFile;

class ScopedFile {
 public:
  // Opens an existing file for reading, sharing it for reading when `shareRead`.
  static ScopedFile OpenForReading(const std::string& path, bool shareRead);
  // Creates a file for writing without sharing, replacing an existing one.
  static ScopedFile CreateForWriting(const std::string& path);

  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;
  ~ScopedFile();

  // True when the open or create succeeded (the last error says why not).
  bool IsOpen() const;

  // The file's size in bytes.
  bool Size(uint64_t& size);

  // Reads up to `count` bytes into `destination`; `read` says how many arrived before the
  // end of the file. False only when a read failed.
  bool Read(void* destination, size_t count, size_t& read);

  // Writes all `count` bytes.
  bool Write(const void* data, size_t count);

  // Makes what was written durable.
  bool Flush();

  // Closes the file now; false when the close failed.
  bool Close();

 private:
  friend class ReplacingFile;
  explicit ScopedFile(HANDLE handle) : handle_(handle) {}

  HANDLE handle_;
};

// Deletes the file at `path`; false (with the last error) when it could not be deleted.
bool DeleteFileAt(const std::string& path);

// A file written whole: the bytes go to a fresh temporary file in the target's folder,
// which Commit flushes and renames over the target. Until then the target keeps its old
// content; a file never committed is removed. One thread at a time per object.
class ReplacingFile {
 public:
  // Creates the temporary file; IsOpen tells whether that succeeded.
  explicit ReplacingFile(const std::string& target);
  // Removes the temporary file unless it was committed.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool IsOpen() const { return file_.IsOpen(); }

  // Writes all `count` bytes to the temporary file.
  bool Write(const void* data, size_t count) { return file_.Write(data, count); }

  // Flushes, closes and renames the temporary file over the target; false (with the last
  // error) when a step fails, and the temporary file is removed.
  bool Commit();

 private:
  std::string target_;
  std::string temporary_;
  ScopedFile file_;
  bool committed_ = false;
};

}  // namespace rules

#endif  // RULES_IO_SCOPED_FILE_H_

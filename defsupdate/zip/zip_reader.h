// ZipReader reads one ZIP archive (read-only) and extracts its entries into a SafeFolder.
// The archive must be a regular file, opened once and read through that one descriptor.
// Extraction is bounded: at most 65535 entries are looked at (the indexes are 16-bit) and
// the bytes written by all extractions of one reader stay within a budget derived from
// the archive's own size. Entries that could reach outside the folder, that are links or
// devices, encrypted or of an unknown method, or beyond the budget are refused; an entry
// whose data cannot be read whole (I/O, CRC) fails. One reader is used by one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "defsupdate/zip/safe_folder.h"

struct zip;

namespace zipkit {

class ZipReader {
 public:
  enum class Extracted { kWritten, kRefused, kFailed };

  // The most bytes all extractions of one archive of `archiveBytes` bytes may write.
  static uint64_t UnpackBudget(uint64_t archiveBytes);

  // Opens the archive at `path`; nothing, with *error, when it is no regular file, is
  // empty, or is no ZIP archive.
  static std::unique_ptr<ZipReader> Open(const std::string& path, std::string* error);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // The number of entries looked at.
  uint16_t EntryCount() const { return entryCount_; }
  // The stored name of entry `index` (UTF-8); empty when it has none.
  std::string EntryName(uint16_t index) const;
  // Writes entry `index` into `folder` under its stored relative path (a folder entry
  // makes the folder); *detail says why it was refused or failed.
  Extracted Extract(uint16_t index, SafeFolder& folder, std::string* detail);

 private:
  ZipReader(struct zip* archive, uint16_t entryCount, uint64_t budget)
      : archive_(archive), entryCount_(entryCount), budgetLeft_(budget) {}

  struct zip* archive_;
  uint16_t entryCount_;
  uint64_t budgetLeft_;
};

}  // namespace zipkit

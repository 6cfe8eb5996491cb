// Archives for the definitions-archive tests: writing a ZIP archive of given entries
// (any name, content, method and Unix type, so hostile archives can be made), and
// reading back an archive's central directory as it is on disk. Use from one thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vntest {

struct ZipEntrySpec {
  std::string name;
  std::string content;
  int32_t method = 8;          // ZIP_CM_DEFLATE; 12 bzip2, 0 stored
  uint32_t unixType = 0;       // S_IFLNK for a link entry; 0 leaves the attributes alone
  uint64_t zeroBytes = 0;      // content made of this many zero bytes instead
};

// Writes an archive of `entries` at `path`; fails the test when it cannot.
void WriteZip(const std::filesystem::path& path, const std::vector<ZipEntrySpec>& entries);

struct ZipDirectoryEntry {
  std::string name;
  uint16_t method = 0;
  uint16_t flags = 0;  // general-purpose bits; bits 1-2 give the deflate option
};

// The central directory of the archive at `path`, in order; empty when it is none.
std::vector<ZipDirectoryEntry> ReadZipDirectory(const std::filesystem::path& path);

// The deflate option bits (1-2) a writer sets for a compression level: 0x04 fast
// (levels 1-2), 0x00 normal, 0x02 maximum (levels 8-9).
constexpr uint16_t kDeflateFast = 0x04;
constexpr uint16_t kDeflateNormal = 0x00;

}  // namespace vntest

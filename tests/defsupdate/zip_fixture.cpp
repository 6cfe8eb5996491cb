/*
 * Writes test archives through libzip and reads their central directory back from the raw bytes,
 * so tests see flags and methods as stored. The reader finds the end record in the last 22 bytes,
 * takes the entry count and directory offset from it, and steps through the records until the
 * count is reached, the bytes run out or a signature does not match.
 */
#include "zip_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <fstream>
#include <iterator>

namespace vntest {

namespace {

// Little-endian. The casts through uint8_t keep a signed char such as 0x80 from spreading its sign
// into the high byte. The caller must make sure that `at + 1` lies inside the string.
uint16_t Read16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                               static_cast<uint8_t>(bytes[at + 1]) << 8);
}

uint32_t Read32(const std::string& bytes, size_t at) {
  return Read16(bytes, at) | static_cast<uint32_t>(Read16(bytes, at + 2)) << 16;
}

}  // namespace

void WriteZip(const std::filesystem::path& path, const std::vector<ZipEntrySpec>& entries) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(archive, nullptr) << code;
  std::vector<std::string> contents;
  // libzip keeps the pointers given to zip_source_buffer and reads them in zip_close. Growing the
  // vector would move the strings, and short ones carry their bytes with them, so the full
  // capacity is reserved first.
  contents.reserve(entries.size());
  for (const ZipEntrySpec& entry : entries) {
    contents.push_back(entry.zeroBytes ? std::string(entry.zeroBytes, '\0') : entry.content);
    zip_source_t* source =
        zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0);
    ASSERT_NE(source, nullptr);
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
    ASSERT_GE(index, 0) << entry.name << ": " << zip_strerror(archive);
    ASSERT_EQ(zip_set_file_compression(archive, index, entry.method, 0), 0);
    // Unix keeps the file mode in the upper 16 bits of the external attributes, hence the shift.
    if (entry.unixType != 0) {
      ASSERT_EQ(zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX,
                                                 (entry.unixType | 0777) << 16),
                0);
    }
  }
  ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

std::vector<ZipDirectoryEntry> ReadZipDirectory(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<ZipDirectoryEntry> entries;
  if (bytes.size() < 22) return entries;
  const size_t end = bytes.size() - 22;  // the archives written here have no comment
  if (Read32(bytes, end) != 0x06054b50) return entries;
  const uint16_t count = Read16(bytes, end + 10);
  size_t at = Read32(bytes, end + 16);
  for (uint16_t i = 0; i < count && at + 46 <= bytes.size(); ++i) {
    if (Read32(bytes, at) != 0x02014b50) break;
    ZipDirectoryEntry entry;
    entry.flags = Read16(bytes, at + 8);
    entry.method = Read16(bytes, at + 10);
    const uint16_t nameLength = Read16(bytes, at + 28);
    entry.name = bytes.substr(at + 46, nameLength);
    entries.push_back(entry);
    // A record is 46 fixed bytes plus name, extra field and comment: "a.xml" with neither of the
    // last two moves on by 51.
    at += 46 + nameLength + Read16(bytes, at + 30) + Read16(bytes, at + 32);
  }
  return entries;
}

}  // namespace vntest

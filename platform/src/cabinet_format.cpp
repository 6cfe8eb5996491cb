#include "cabinet_format.h"

#include <cstring>

namespace winplat::cabinet {
namespace {

constexpr char kSignature[4] = {'M', 'S', 'C', 'F'};
constexpr size_t kFolderEntrySize = 8;
constexpr size_t kDataBlockHeaderSize = 8;

uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::optional<HeaderFields> ParseHeader(const uint8_t* data, size_t size) {
  if (size < kHeaderSize || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
    return std::nullopt;
  }
  HeaderFields header;
  header.cabinetSize = LoadU32(data + 8);
  header.versionMinor = data[24];
  header.versionMajor = data[25];
  header.folderCount = LoadU16(data + 26);
  header.fileCount = LoadU16(data + 28);
  header.flags = LoadU16(data + 30);
  header.setId = LoadU16(data + 32);
  header.cabinetIndex = LoadU16(data + 34);
  return header;
}

bool IsSupportedVersion(const HeaderFields& header) {
  return header.versionMajor == 1 && header.versionMinor == 3;
}

void StoreSetId(uint8_t* data, uint16_t setId) {
  data[32] = static_cast<uint8_t>(setId & 0xFF);
  data[33] = static_cast<uint8_t>(setId >> 8);
}

std::optional<std::vector<DataBlock>> ListDataBlocks(const uint8_t* data, size_t size) {
  const std::optional<HeaderFields> header = ParseHeader(data, size);
  if (!header || (header->flags & kFlagReservePresent) != 0 ||
      kHeaderSize + header->folderCount * kFolderEntrySize > size) {
    return std::nullopt;
  }
  std::vector<DataBlock> blocks;
  for (size_t folder = 0; folder < header->folderCount; ++folder) {
    const uint8_t* entry = data + kHeaderSize + folder * kFolderEntrySize;
    size_t offset = LoadU32(entry);
    const uint16_t blockCount = LoadU16(entry + 4);
    for (uint16_t block = 0; block < blockCount; ++block) {
      if (offset > size || size - offset < kDataBlockHeaderSize) return std::nullopt;
      const DataBlock sizes{LoadU16(data + offset + 4), LoadU16(data + offset + 6)};
      offset += kDataBlockHeaderSize + sizes.compressedSize;
      if (offset > size) return std::nullopt;
      blocks.push_back(sizes);
    }
  }
  return blocks;
}

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace winplat::cabinet

/*
 * Reads and checks the cabinet layout directly from bytes in memory. ParseHeader comes first
 * everywhere, since its length check is what makes the fixed header offsets readable.
 * ListDataBlocks and CheckExtractable then go through the folder table with FolderAt and follow
 * each folder's blocks with WalkBlocks. Offsets taken from the data are compared with the size
 * before they are used.
 */
#include "cabinet_format.h"

#include <cstring>

#include "winplat/cabinet.h"

namespace winplat::cabinet {
namespace {

constexpr char kSignature[4] = {'M', 'S', 'C', 'F'};
constexpr size_t kFolderEntrySize = 8;
constexpr size_t kDataBlockHeaderSize = 8;

// Combines single bytes, so neither the alignment of p nor the host's byte order matters: 0x34,
// 0x12 gives 0x1234.
uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t LoadU32(const uint8_t* p) {
  // Each byte is widened to unsigned first; shifting a promoted int by 24 could reach its sign
  // bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One folder as the folder table states it.
struct FolderEntry {
  uint32_t firstBlock;
  uint16_t blockCount;
  uint16_t compression;
};

std::optional<FolderEntry> FolderAt(const uint8_t* data, size_t size, size_t index) {
  // The table follows the fixed header directly, which holds only without reserve areas: folder 1
  // starts at 36 + 8 = 44.
  const size_t offset = kHeaderSize + index * kFolderEntrySize;
  // Testing offset > size first keeps the subtraction from wrapping around.
  if (offset > size || size - offset < kFolderEntrySize) return std::nullopt;
  const uint8_t* entry = data + offset;
  return FolderEntry{LoadU32(entry), LoadU16(entry + 4), LoadU16(entry + 6)};
}

// Appends the folder's data blocks to blocks; false when one runs past the end.
bool WalkBlocks(const uint8_t* data, size_t size, const FolderEntry& folder,
                std::vector<DataBlock>& blocks) {
  size_t offset = folder.firstBlock;
  for (uint16_t block = 0; block < folder.blockCount; ++block) {
    if (offset > size || size - offset < kDataBlockHeaderSize) return false;
    const DataBlock sizes{LoadU16(data + offset + 4), LoadU16(data + offset + 6)};
    // Blocks lie back to back: one at 100 with 50 compressed bytes puts the next at 158. The
    // offset was checked against size above, so this small step is tested afterwards.
    offset += kDataBlockHeaderSize + sizes.compressedSize;
    if (offset > size) return false;
    blocks.push_back(sizes);
  }
  return true;
}

}  // namespace

std::optional<HeaderFields> ParseHeader(const uint8_t* data, size_t size) {
  // The length test must come first, because memcmp and the loads below read without checks of
  // their own.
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
  // Low byte first, matching how ParseHeader reads it: 0x1234 is stored as 0x34, 0x12.
  data[32] = static_cast<uint8_t>(setId & 0xFF);
  data[33] = static_cast<uint8_t>(setId >> 8);
}

std::optional<std::vector<DataBlock>> ListDataBlocks(const uint8_t* data, size_t size) {
  const std::optional<HeaderFields> header = ParseHeader(data, size);
  // Reserve areas would shift the folder table and lengthen the block headers, so the fixed
  // offsets would no longer fit.
  if (!header || (header->flags & kFlagReservePresent) != 0) return std::nullopt;
  std::vector<DataBlock> blocks;
  for (size_t index = 0; index < header->folderCount; ++index) {
    const std::optional<FolderEntry> folder = FolderAt(data, size, index);
    if (!folder || !WalkBlocks(data, size, *folder, blocks)) return std::nullopt;
  }
  return blocks;
}

int CheckExtractable(const uint8_t* data, size_t size) {
  constexpr uint16_t kMszip = 0x0001;
  constexpr uint16_t kSetFlags = kFlagPreviousCabinet | kFlagNextCabinet | kFlagReservePresent;
  constexpr size_t kFileEntrySize = 16;
  const std::optional<HeaderFields> header = ParseHeader(data, size);
  if (!header || (header->flags & kSetFlags) != 0) return FDIERROR_CORRUPT_CABINET;

  // The plain bytes each folder's blocks hold.
  std::vector<uint64_t> folderBytes;
  for (size_t index = 0; index < header->folderCount; ++index) {
    const std::optional<FolderEntry> folder = FolderAt(data, size, index);
    if (!folder) return FDIERROR_CORRUPT_CABINET;
    if (folder->compression != kMszip) return FDIERROR_BAD_COMPR_TYPE;
    std::vector<DataBlock> blocks;
    if (!WalkBlocks(data, size, *folder, blocks)) return FDIERROR_CORRUPT_CABINET;
    uint64_t plain = 0;
    for (const DataBlock& block : blocks) {
      if (block.plainSize > kMaxBlockPlainSize) return FDIERROR_CORRUPT_CABINET;
      plain += block.plainSize;
    }
    // Added in table order, so a file entry's folder number can index this vector directly.
    folderBytes.push_back(plain);
  }

  size_t offset = LoadU32(data + 16);  // the file table
  for (size_t file = 0; file < header->fileCount; ++file) {
    if (offset > size || size - offset < kFileEntrySize) return FDIERROR_CORRUPT_CABINET;
    const uint8_t* entry = data + offset;
    const uint64_t length = LoadU32(entry);
    // Start and length are kept in 64 bits so that their sum cannot wrap: 0xFFFFFFFF + 2 would be
    // 1 in 32 bits and pass the test below.
    const uint64_t start = LoadU32(entry + 4);
    const uint16_t folder = LoadU16(entry + 8);
    if (folder >= folderBytes.size() || start + length > folderBytes[folder]) {
      return FDIERROR_CORRUPT_CABINET;
    }
    // The search is limited to the bytes left in the file; with none left it finds nothing and the
    // entry is refused.
    const void* end = std::memchr(entry + kFileEntrySize, 0, size - offset - kFileEntrySize);
    if (end == nullptr) return FDIERROR_CORRUPT_CABINET;
    // Names vary in length, so the next entry starts after the zero: an entry at 44 named "a.txt"
    // has its zero at 65, and the next begins at 66.
    offset = static_cast<size_t>(static_cast<const uint8_t*>(end) - data) + 1;
  }
  return FDIERROR_NONE;
}

}  // namespace winplat::cabinet

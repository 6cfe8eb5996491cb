// The parts of the cabinet file layout that the cabinet calls read or change themselves,
// around what libgcab does: the fixed header, the data blocks of a freshly written
// cabinet, and the check of a cabinet's folders, blocks and files before libgcab reads
// it. Pure functions; any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace winplat::cabinet {

// Bytes of the fixed cabinet header; a cabinet without reserve areas has nothing more.
inline constexpr size_t kHeaderSize = 36;

inline constexpr uint16_t kFlagPreviousCabinet = 0x1;
inline constexpr uint16_t kFlagNextCabinet = 0x2;
inline constexpr uint16_t kFlagReservePresent = 0x4;

// The fixed header fields, as stored (little-endian).
struct HeaderFields {
  uint32_t cabinetSize;
  uint8_t versionMinor;
  uint8_t versionMajor;
  uint16_t folderCount;
  uint16_t fileCount;
  uint16_t flags;
  uint16_t setId;
  uint16_t cabinetIndex;
};

// The header at the start of data; nullopt when the bytes do not begin with "MSCF" or
// are shorter than a header.
std::optional<HeaderFields> ParseHeader(const uint8_t* data, size_t size);

// Whether this format version is the one the calls read and write (1.3).
bool IsSupportedVersion(const HeaderFields& header);

// Stores setId into the header of a cabinet of at least kHeaderSize bytes. The header
// carries no checksum, so nothing else changes.
void StoreSetId(uint8_t* data, uint16_t setId);

// Sizes of one data block.
struct DataBlock {
  uint16_t compressedSize;
  uint16_t plainSize;
};

// The data blocks of every folder of a cabinet without reserve areas, in file order;
// nullopt when a folder or block runs past the end.
std::optional<std::vector<DataBlock>> ListDataBlocks(const uint8_t* data, size_t size);

// The largest plain size of one MSZIP data block.
inline constexpr uint16_t kMaxBlockPlainSize = 32768;

// Checks what extraction relies on before libgcab sees a cabinet: one cabinet of a set,
// every folder MSZIP-compressed, every data block inside the file and no larger than an
// MSZIP block, and every file inside a folder's data with a terminated name. Returns
// FDIERROR_NONE, FDIERROR_BAD_COMPR_TYPE or FDIERROR_CORRUPT_CABINET.
int CheckExtractable(const uint8_t* data, size_t size);

}  // namespace winplat::cabinet

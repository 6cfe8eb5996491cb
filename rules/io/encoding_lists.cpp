#include "rules/io/encoding_lists.h"

namespace rules {
namespace {

constexpr size_t kHashLocationBytes = 12;
constexpr size_t kHashInfoBytes = 4;

bool WriteStrings(MemoryFile& file, const std::vector<std::u16string>& list,
                  const char* operation) {
  StepTrace step(operation);
  if (!step(WriteCount(file, list.size()))) return false;
  for (const std::u16string& text : list) {
    if (!WriteWideString(file, text)) return step(false);
  }
  return true;
}

bool ReadStrings(MemoryFile& file, std::vector<std::u16string>& list, const char* operation) {
  StepTrace step(operation);
  uint16_t count = 0;
  if (!step(ReadU16(file, count))) return false;
  for (uint16_t i = 0; i < count; ++i) {
    std::u16string text;
    if (!file.Charge(sizeof(text)) || !ReadWideString(file, text)) return step(false);
    list.push_back(std::move(text));
  }
  return true;
}

// Reads a 32-bit count of items of `itemBytes` each, refusing one the bytes left cannot
// hold, and charges `itemMemory` bytes for each.
bool ReadArrayCount(MemoryFile& file, size_t itemBytes, size_t itemMemory, uint32_t& count) {
  return ReadU32(file, count) && count <= file.Remaining() / itemBytes &&
         file.Charge(uint64_t{count} * itemMemory);
}

bool WriteArrayCount(MemoryFile& file, size_t count) {
  return count <= UINT32_MAX && WriteU32(file, static_cast<uint32_t>(count));
}

}  // namespace

bool WriteVectorElement(MemoryFile& file, const std::vector<std::u16string>& list) {
  return WriteStrings(file, list, "WriteVectorElement");
}

bool ReadVectorElement(MemoryFile& file, std::vector<std::u16string>& list) {
  return ReadStrings(file, list, "ReadVectorElement");
}

bool WriteWideStringList(MemoryFile& file, const std::vector<std::u16string>& list) {
  return WriteStrings(file, list, "MemoryFile::Write");
}

bool ReadWideStringList(MemoryFile& file, std::vector<std::u16string>& list) {
  std::vector<std::u16string> read;
  if (!ReadStrings(file, read, "MemoryFile::Read")) return false;
  list = std::move(read);
  return true;
}

bool WriteNarrowStringList(MemoryFile& file, const std::vector<std::string>& list) {
  StepTrace step("MemoryFile::WriteNarrow");
  if (!step(WriteCount(file, list.size()))) return false;
  for (const std::string& text : list) {
    if (!WriteNarrowString(file, text)) return step(false);
  }
  return true;
}

bool ReadNarrowStringList(MemoryFile& file, std::vector<std::string>& list) {
  StepTrace step("MemoryFile::ReadNarrow");
  uint16_t count = 0;
  if (!step(ReadU16(file, count))) return false;
  std::vector<std::string> read;
  for (uint16_t i = 0; i < count; ++i) {
    std::string text;
    if (!file.Charge(sizeof(text)) || !ReadNarrowString(file, text)) return step(false);
    read.push_back(std::move(text));
  }
  list = std::move(read);
  return true;
}

bool WriteHashLocations(MemoryFile& file, const std::vector<HashLocation>& locations) {
  StepTrace step("NetLocations::WriteHashLocations");
  if (!step(WriteArrayCount(file, locations.size()))) return false;
  for (const HashLocation& location : locations) {
    if (!(WriteU32(file, location.Hash) && WriteU32(file, location.Info) &&
          WriteU32(file, location.ReverseHash))) {
      return step(false);
    }
  }
  return true;
}

bool ReadHashLocations(MemoryFile& file, std::vector<HashLocation>& locations) {
  StepTrace step("NetLocations::ReadHashLocations");
  uint32_t count = 0;
  if (!step(ReadArrayCount(file, kHashLocationBytes, sizeof(HashLocation), count))) return false;
  // The count was checked against the bytes left, so they are all there.
  const uint8_t* bytes = file.Take(size_t{count} * kHashLocationBytes);
  std::vector<HashLocation> read(count);
  for (HashLocation& location : read) {
    location.Hash = LoadU32(bytes);
    location.Info = LoadU32(bytes + 4);
    location.ReverseHash = LoadU32(bytes + 8);
    bytes += kHashLocationBytes;
  }
  locations = std::move(read);
  return true;
}

bool WriteHashInfo(MemoryFile& file, const std::vector<uint32_t>& words) {
  StepTrace step("NetLocations::WriteHashInfo");
  if (!step(WriteArrayCount(file, words.size()))) return false;
  for (uint32_t word : words) {
    if (!WriteU32(file, word)) return step(false);
  }
  return true;
}

bool ReadHashInfo(MemoryFile& file, std::vector<uint32_t>& words) {
  StepTrace step("NetLocations::ReadHashInfo");
  uint32_t count = 0;
  if (!step(ReadArrayCount(file, kHashInfoBytes, sizeof(uint32_t), count))) return false;
  const uint8_t* bytes = file.Take(size_t{count} * kHashInfoBytes);
  std::vector<uint32_t> read(count);
  for (uint32_t& word : read) {
    word = LoadU32(bytes);
    bytes += kHashInfoBytes;
  }
  words = std::move(read);
  return true;
}

}  // namespace rules

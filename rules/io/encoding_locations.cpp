#include <new>
#include <string>
#include <vector>

#include "rules/io/encoding_lists.h"
#include "rules/io/encoding_primitives.h"
#include "rules/io/record_encoding.h"
#include "rules/io/step_trace.h"

namespace rules {
namespace {

// Bytes each URL-analysis key takes in the stream: its hash and its weight.
constexpr size_t kWeightedHashBytes = 4 + 1;

// Reads the hashes of the URL-analysis table, refusing a count the bytes left cannot hold
// with their weights.
bool ReadWeightedHashes(MemoryFile& file, std::vector<uint32_t>& hashes) {
  uint32_t count = 0;
  if (!ReadU32(file, count) || count > file.Remaining() / kWeightedHashBytes ||
      !file.Charge(uint64_t{count} * (sizeof(uint32_t) + sizeof(uint8_t)))) {
    return false;
  }
  std::vector<uint32_t> read;
  try {
    read.resize(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const uint8_t* bytes = file.Take(size_t{count} * sizeof(uint32_t));
  for (uint32_t& hash : read) {
    hash = LoadU32(bytes);
    bytes += sizeof(uint32_t);
  }
  hashes = std::move(read);
  return true;
}

// Reads the weight bytes, whose count must equal the number of hashes.
bool ReadWeights(MemoryFile& file, size_t hashCount, std::vector<uint8_t>& weights) {
  uint32_t count = 0;
  if (!ReadU32(file, count) || count != hashCount || count > file.Remaining()) return false;
  std::vector<uint8_t> read;
  try {
    read.resize(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!file.ReadBytes(count, read.data())) return false;
  weights = std::move(read);
  return true;
}

bool WriteHashesWithWeights(MemoryFile& file, const CURLAnalysisData& record) {
  if (record.Hashes.size() != record.Weights.size() || record.Hashes.size() > UINT32_MAX) {
    return false;
  }
  const auto count = static_cast<uint32_t>(record.Hashes.size());
  if (!WriteU32(file, count)) return false;
  for (uint32_t hash : record.Hashes) {
    if (!WriteU32(file, hash)) return false;
  }
  return WriteU32(file, count) && file.WriteBytes(record.Weights.data(), record.Weights.size());
}

}  // namespace

bool Write(const NetLocations& record, MemoryFile& file) {
  StepTrace step("NetLocations::Write");
  return step(WriteByte(file, record_version::kNetLocations)) &&
         step(WriteHashLocations(file, record.UrlLocations)) &&
         step(WriteHashLocations(file, record.HostLocations)) &&
         step(WriteHashLocations(file, record.DomainLocations)) &&
         step(WriteHashInfo(file, record.HostPatternTable)) &&
         step(WriteHashInfo(file, record.DomainPatternTable)) &&
         step(WriteWideStringList(file, record.Groups.Items())) &&
         step(WriteNarrowStringList(file, record.LabelPatterns.Items()));
}

bool Read(MemoryFile& file, NetLocations& record) {
  StepTrace step("NetLocations::Read");
  const auto readGroups = [&] {
    std::vector<std::u16string> groups;
    if (!ReadWideStringList(file, groups)) return false;
    record.Groups.Assign(std::move(groups));
    return true;
  };
  const auto readLabelPatterns = [&] {
    std::vector<std::string> labels;
    if (!ReadNarrowStringList(file, labels)) return false;
    // A stream without labels keeps the list as it is.
    if (!labels.empty()) record.LabelPatterns.Assign(std::move(labels));
    return true;
  };
  return ReadVersion(file, record_version::kNetLocations) &&
         step(ReadHashLocations(file, record.UrlLocations)) &&
         step(ReadHashLocations(file, record.HostLocations)) &&
         step(ReadHashLocations(file, record.DomainLocations)) &&
         step(ReadHashInfo(file, record.HostPatternTable)) &&
         step(ReadHashInfo(file, record.DomainPatternTable)) && step(readGroups()) &&
         step(readLabelPatterns());
}

bool Write(const CURLAnalysisData& record, MemoryFile& file) {
  StepTrace step("CURLAnalysisData::Write");
  return step(WriteByte(file, record_version::kOther)) &&
         step(WriteHashesWithWeights(file, record)) &&
         step(WriteWideStringList(file, record.Words));
}

bool Read(MemoryFile& file, CURLAnalysisData& record) {
  StepTrace step("CURLAnalysisData::Read");
  return ReadVersion(file, record_version::kOther) &&
         step(ReadWeightedHashes(file, record.Hashes)) &&
         step(ReadWeights(file, record.Hashes.size(), record.Weights)) &&
         step(ReadWideStringList(file, record.Words));
}

}  // namespace rules

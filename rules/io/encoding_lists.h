// The list forms of the rules encoding: wide- and narrow-string lists and record lists
// with 16-bit counts, and the hash arrays of the location index with 32-bit counts. Every
// reader checks a count against the bytes left before it sizes anything. One thread at a
// time per MemoryFile.

#ifndef RULES_IO_ENCODING_LISTS_H_
#define RULES_IO_ENCODING_LISTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "rules/io/encoding_primitives.h"
#include "rules/io/memory_file.h"
#include "rules/io/step_trace.h"
#include "rules/location_entry.h"

namespace rules {

// The wide-string lists of the records' own texts (Resources, trusted domains).
bool WriteVectorElement(MemoryFile& file, const std::vector<std::u16string>& list);
// Appends the strings read to `list`.
bool ReadVectorElement(MemoryFile& file, std::vector<std::u16string>& list);

// The wide-string lists of names (groups, words, domains, values).
bool WriteWideStringList(MemoryFile& file, const std::vector<std::u16string>& list);
// Replaces `list` with the strings read.
bool ReadWideStringList(MemoryFile& file, std::vector<std::u16string>& list);

bool WriteNarrowStringList(MemoryFile& file, const std::vector<std::string>& list);
// Replaces `list` with the strings read (an empty list when the count is 0).
bool ReadNarrowStringList(MemoryFile& file, std::vector<std::string>& list);

bool WriteHashLocations(MemoryFile& file, const std::vector<HashLocation>& locations);
// Replaces `locations`; fails, sizing nothing, when the count exceeds the bytes left.
bool ReadHashLocations(MemoryFile& file, std::vector<HashLocation>& locations);

bool WriteHashInfo(MemoryFile& file, const std::vector<uint32_t>& words);
// Replaces `words`; fails, sizing nothing, when the count exceeds the bytes left.
bool ReadHashInfo(MemoryFile& file, std::vector<uint32_t>& words);

// The 16-bit count of `records`, then each record through its Write.
template <class Record>
bool WriteVectorClass(MemoryFile& file, const std::vector<Record>& records) {
  StepTrace step("WriteVectorClass");
  if (!step(WriteCount(file, records.size()))) return false;
  for (const Record& record : records) {
    if (!Write(record, file)) return step(false);
  }
  return true;
}

// Reads a 16-bit count, then as many records, each from its defaults, appended to
// `records`; each is charged to the stream's memory budget.
template <class Record>
bool ReadVectorClass(MemoryFile& file, std::vector<Record>& records) {
  StepTrace step("ReadVectorClass");
  uint16_t count = 0;
  if (!step(ReadU16(file, count))) return false;
  for (uint16_t i = 0; i < count; ++i) {
    Record record;
    if (!file.Charge(sizeof(Record)) || !Read(file, record)) return step(false);
    records.push_back(std::move(record));
  }
  return true;
}

}  // namespace rules

#endif  // RULES_IO_ENCODING_LISTS_H_

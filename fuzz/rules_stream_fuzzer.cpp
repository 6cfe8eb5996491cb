// The rules-file loader after the cipher and zlib: the decoded stream read into records.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rule_records.h"
#include "rules/io/memory_file.h"
#include "rules/io/record_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rules::MemoryFile stream;
  if (!stream.StartReading(std::vector<uint8_t>(data, data + size))) return 0;
  fuzz::RuleRecords records;
  rules::ReadRulesStream(stream, records.Records(), records.indicators);
  return 0;
}

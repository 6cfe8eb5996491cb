/*
 * Reads a trace sink back line by line into records, from which ReadTraceNumbers takes the
 * numbers; TraceTextBytes makes the bytes to compare a text argument with.
 */
#include "trace_capture.h"

#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace vntest {

std::vector<winplat::TraceRecord> ReadTraceRecords(const std::filesystem::path& sink) {
  std::vector<winplat::TraceRecord> records;
  std::ifstream in(sink);
  for (std::string line; std::getline(in, line);) {
    winplat::TraceRecord record;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; reading
    // goes on after a bad line.
    EXPECT_TRUE(winplat::ParseTraceLine(line, &record)) << line;
    records.push_back(record);
  }
  return records;
}

std::vector<uint16_t> ReadTraceNumbers(const std::filesystem::path& sink) {
  std::vector<uint16_t> numbers;
  for (const winplat::TraceRecord& record : ReadTraceRecords(sink)) {
    numbers.push_back(record.number);
  }
  return numbers;
}

std::vector<uint8_t> TraceTextBytes(std::u16string_view text) {
  // The extra zero-filled unit is the terminator: "ab" takes 6 bytes.
  std::vector<uint8_t> bytes((text.size() + 1) * sizeof(char16_t), 0);
  std::memcpy(bytes.data(), text.data(), text.size() * sizeof(char16_t));
  return bytes;
}

}  // namespace vntest

// Reading back what trace statements wrote into a sink file, for tests of the trace
// providers: the records of a sink file, their message numbers, and the bytes a text
// argument arrives as. Plain functions; a failure to read a line fails the calling test.
// Use from the test's main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "winplat/trace_control.h"

namespace vntest {

// Every statement of the sink file in the order written; a line that is no statement
// fails the test (and still counts as a record).
std::vector<winplat::TraceRecord> ReadTraceRecords(const std::filesystem::path& sink);

// The message numbers of every statement of the sink file, in the order written.
std::vector<uint16_t> ReadTraceNumbers(const std::filesystem::path& sink);

// The UTF-16 bytes of `text` with its terminating zero, as a text argument arrives.
std::vector<uint8_t> TraceTextBytes(std::u16string_view text);

}  // namespace vntest

// Resource containers for tests, written directly with libzip so that a test controls
// every entry name and byte (also ones mkres would refuse). Use from the test's thread.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace vntest {

// Entry name ("#23/NAME") -> data.
using ResourceEntries = std::map<std::string, std::string>;

// Writes a container of `entries` at `path` (folders created); `store` keeps the data uncompressed, so that
// a test can find and change its bytes. Fails the current test when writing fails.
void WriteResourceContainer(const std::filesystem::path& path, const ResourceEntries& entries,
                            bool store = false);

// The data of an RT_STRING block holding `strings` at their indexes (0 to 15).
std::string StringBlock(const std::map<int, std::u16string>& strings);

}  // namespace vntest

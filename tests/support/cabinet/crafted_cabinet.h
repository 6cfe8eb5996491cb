// Cabinets written by libgcab directly, in one MSZIP folder, so that a test can hand the
// code under test entries of any name, hostile ones included. Call from the test's own
// thread: a cabinet that cannot be written fails that test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vntest {

// One entry of a crafted cabinet: its name as stored, and its content.
using CabinetEntry = std::pair<std::string, std::vector<uint8_t>>;

// Writes a cabinet holding entries, in their order, to path, replacing any file there.
void CraftCabinet(const std::filesystem::path& path, const std::vector<CabinetEntry>& entries);

}  // namespace vntest

// What the fuzz targets share: a private scratch folder for targets whose parser reads a
// file, made once per process and emptied after each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The process's scratch folder, ending with '/'.
const std::string& ScratchFolder();

// Writes the input to a file in the scratch folder and returns its path.
std::string WriteInput(const uint8_t* data, size_t size);

// Removes everything in the scratch folder.
void ClearScratch();

}  // namespace fuzz

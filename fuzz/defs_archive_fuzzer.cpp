// A definitions archive extracted into a folder, entry by entry, as the definitions
// update unpacks it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "defsupdate/zip/safe_folder.h"
#include "defsupdate/zip/zip_reader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string archivePath = fuzz::WriteInput(data, size);
  const std::string target = fuzz::ScratchFolder() + "out";
  std::filesystem::create_directory(target);
  std::string error;
  const std::unique_ptr<zipkit::ZipReader> archive = zipkit::ZipReader::Open(archivePath, &error);
  std::optional<zipkit::SafeFolder> folder = zipkit::SafeFolder::Open(target);
  if (archive && folder) {
    for (uint16_t index = 0; index < archive->EntryCount(); ++index) {
      archive->Extract(index, *folder, &error);
    }
  }
  fuzz::ClearScratch();
  return 0;
}

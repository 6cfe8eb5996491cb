// mkres SOURCE-FOLDER OUTPUT: packs the resources of a source folder (resource_folder.h)
// into a resource module, a zip container, written to a temporary name beside OUTPUT and
// renamed into place. Exit status 0 on success, 1 on failure, 2 for bad arguments.
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "tools/mkres/resource_folder.h"

namespace {

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

void WriteContainer(const mkres::Entries& entries, const std::filesystem::path& output) {
  const std::filesystem::path temporary = output.string() + ".tmp";
  std::filesystem::remove(temporary);
  int error = 0;
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open(temporary.c_str(), ZIP_CREATE | ZIP_EXCL, &error));
  if (!archive) throw std::runtime_error(temporary.string() + ": cannot be created");
  for (const auto& [name, data] : entries) {
    zip_source_t* source = zip_source_buffer(archive.get(), data.data(), data.size(), 0);
    const zip_int64_t index =
        source ? zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (source) zip_source_free(source);
      throw std::runtime_error(name + ": " + zip_strerror(archive.get()));
    }
    // A fixed time keeps the container the same for the same sources.
    zip_file_set_mtime(archive.get(), static_cast<zip_uint64_t>(index), 315532800, 0);
  }
  if (zip_close(archive.get()) != 0) {
    const std::string message = zip_strerror(archive.get());
    std::filesystem::remove(temporary);
    throw std::runtime_error(output.string() + ": " + message);
  }
  archive.release();
  std::filesystem::rename(temporary, output);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mkres SOURCE-FOLDER OUTPUT\n";
    return 2;
  }
  try {
    WriteContainer(mkres::ReadResourceFolder(argv[1]), argv[2]);
  } catch (const std::exception& error) {
    std::cerr << "mkres: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

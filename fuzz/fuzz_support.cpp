#include "fuzz_support.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace fuzz {

namespace {

// A fresh folder under the temporary folder, removed when the process ends normally.
class Scratch {
 public:
  Scratch() : path_((std::filesystem::temp_directory_path() / "vn-fuzz.XXXXXX").string()) {
    if (!mkdtemp(path_.data())) std::abort();
    path_ += '/';
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

const std::string& ScratchFolder() {
  static const Scratch scratch;
  return scratch.Path();
}

std::string WriteInput(const uint8_t* data, size_t size) {
  const std::string path = ScratchFolder() + "input";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out.flush()) std::abort();
  return path;
}

void ClearScratch() {
  for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder())) {
    std::filesystem::remove_all(entry.path());
  }
}

}  // namespace fuzz

// ZipWriter adds files to a ZIP archive, which it opens for update (or creates when the
// path holds no archive). Nothing reaches the disk until Commit, which writes the whole
// archive to a temporary file beside it and renames it into place: a failed commit
// leaves the archive as it was. One writer is used by one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct zip;

namespace zipkit {

class ZipWriter {
 public:
  // The archive at `path` opened for update, or a new one when `path` holds no regular
  // file that opens as an archive; nothing, with *error, when neither works.
  static std::unique_ptr<ZipWriter> Open(const std::string& path, bool* created,
                                         std::string* error);
  // Discards whatever was not committed.
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Adds (or replaces) the entry `name` with the file at `source`, deflated at `level`
  // (1 fastest to 9 best); the file is read at Commit.
  bool Add(const std::string& name, const std::string& source, uint32_t level,
           std::string* error);
  // Writes the archive; the writer is finished either way.
  bool Commit(std::string* error);

 private:
  explicit ZipWriter(struct zip* archive) : archive_(archive) {}

  struct zip* archive_;
};

}  // namespace zipkit

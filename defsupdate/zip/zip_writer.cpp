/*
 * Queues files as entries of a libzip archive and leaves the real work to Commit, where zip_close
 * reads the sources, compresses them and writes the result. A source file must therefore stay in
 * place and readable from Add until Commit. After Commit the writer holds no archive and can take
 * no more calls.
 */
#include "defsupdate/zip/zip_writer.h"

#include <sys/stat.h>
#include <zip.h>

namespace zipkit {

namespace {

std::string Described(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

std::unique_ptr<ZipWriter> ZipWriter::Open(const std::string& path, bool* created,
                                           std::string* error) {
  struct stat status;
  // lstat does not follow links, so a symbolic link does not count as an existing archive; neither
  // does an empty file.
  const bool regular = lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  int code = 0;
  zip_t* archive = regular && status.st_size > 0 ? zip_open(path.c_str(), 0, &code) : nullptr;
  *created = archive == nullptr;
  if (archive == nullptr) archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) {
    *error = Described(code);
    return nullptr;
  }
  return std::unique_ptr<ZipWriter>(new ZipWriter(archive));
}

ZipWriter::~ZipWriter() {
  if (archive_ != nullptr) zip_discard(archive_);
}

bool ZipWriter::Add(const std::string& name, const std::string& source, uint32_t level,
                    std::string* error) {
  zip_source_t* data = zip_source_file(archive_, source.c_str(), 0, -1);
  if (data == nullptr) {
    *error = zip_strerror(archive_);
    return false;
  }
  // On success the archive takes over the source; on failure it stays with the caller, hence the
  // zip_source_free below and none after a later error.
  const zip_int64_t index =
      zip_file_add(archive_, name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    *error = zip_strerror(archive_);
    zip_source_free(data);
    return false;
  }
  if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                               level) != 0) {
    *error = zip_strerror(archive_);
    return false;
  }
  return true;
}

bool ZipWriter::Commit(std::string* error) {
  zip_t* archive = archive_;
  // Cleared before closing, since zip_close frees the archive on success and the destructor must
  // not discard it again.
  archive_ = nullptr;
  if (zip_close(archive) == 0) return true;
  *error = zip_strerror(archive);
  // A failed zip_close leaves the archive allocated, so it is freed here, after its error text has
  // been copied.
  zip_discard(archive);
  return false;
}

}  // namespace zipkit

/*
 * Opens an archive through one checked descriptor and hands its entries one by one to a
 * SafeFolder. Extract first judges an entry by its name, its attributes and its claimed size, and
 * only then opens the data, which WriteFile pulls through a callback that counts the bytes. The
 * budget set at opening is shared by all extractions of the reader and shrinks with each, so the
 * order of entries can decide which ones still fit.
 */
#include "defsupdate/zip/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "defsupdate/zip/entry_path.h"

namespace zipkit {

namespace {

constexpr uint64_t kMaxEntries = 0xFFFF;
// Deflate expands at most about 1032 times; an archive that claims more is hostile.
constexpr uint64_t kMaxExpansion = 1032;
constexpr uint64_t kMaxUnpackedBytes = uint64_t{1} << 30;

// True when the entry's Unix attributes, if it has any, name a file or folder.
bool IsPlainEntry(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
    return false;
  }
  if (system != ZIP_OPSYS_UNIX) return true;
  // Unix attributes keep the file mode in their upper 16 bits: 0xA1FF0000 gives type 0xA000, a
  // symbolic link, which is not plain. Type 0 means that no type was recorded.
  const mode_t type = (attributes >> 16) & S_IFMT;
  return type == 0 || type == S_IFREG || type == S_IFDIR;
}

}  // namespace

uint64_t ZipReader::UnpackBudget(uint64_t archiveBytes) {
  // Comparing by division keeps the product from overflowing. An archive of 1000 bytes may unpack
  // to 1,032,000; above 1,040,447 bytes the fixed limit of 1 GiB applies.
  if (archiveBytes > kMaxUnpackedBytes / kMaxExpansion) return kMaxUnpackedBytes;
  return archiveBytes * kMaxExpansion;
}

std::unique_ptr<ZipReader> ZipReader::Open(const std::string& path, std::string* error) {
  // O_NONBLOCK keeps the open from waiting on a named pipe, which the file type check then turns
  // away.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = std::string("cannot open: ") + std::strerror(errno);
    return nullptr;
  }
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
    close(fd);
    *error = "not a regular, non-empty file";
    return nullptr;
  }
  int code = 0;
  // On success the archive owns the descriptor and closes it; on failure it is still ours to
  // close.
  zip_t* archive = zip_fdopen(fd, 0, &code);
  if (archive == nullptr) {
    close(fd);
    zip_error_t described;
    zip_error_init_with_code(&described, code);
    *error = zip_error_strerror(&described);
    zip_error_fini(&described);
    return nullptr;
  }
  // The count is clamped before it is narrowed: -1 becomes 0, and 70000 becomes 65535 instead of
  // wrapping to 4464.
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  const auto count =
      static_cast<uint16_t>(std::min<uint64_t>(std::max<zip_int64_t>(entries, 0), kMaxEntries));
  return std::unique_ptr<ZipReader>(
      new ZipReader(archive, count, UnpackBudget(static_cast<uint64_t>(status.st_size))));
}

ZipReader::~ZipReader() { zip_discard(archive_); }

std::string ZipReader::EntryName(uint16_t index) const {
  const char* name = zip_get_name(archive_, index, ZIP_FL_ENC_GUESS);
  return name != nullptr ? name : std::string();
}

ZipReader::Extracted ZipReader::Extract(uint16_t index, SafeFolder& folder,
                                        std::string* detail) {
  // The stored bytes are checked too: reading them as code page 437 may turn control
  // characters into printable ones.
  const char* stored = zip_get_name(archive_, index, ZIP_FL_ENC_RAW);
  const std::optional<EntryPath> path = SafeEntryPath(EntryName(index));
  // Both readings of the name must pass, but the decoded one supplies the path that is written.
  if (stored == nullptr || !SafeEntryPath(stored) || !path) {
    *detail = "a name that reaches outside the folder";
    return Extracted::kRefused;
  }
  if (!IsPlainEntry(archive_, index)) {
    *detail = "neither a file nor a folder";
    return Extracted::kRefused;
  }
  zip_stat_t stat;
  if (zip_stat_index(archive_, index, 0, &stat) != 0) {
    *detail = zip_strerror(archive_);
    return Extracted::kFailed;
  }
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
    *detail = "encrypted";
    return Extracted::kRefused;
  }
  // An entry that gives no size is refused, since there would be nothing to hold its data against.
  if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > budgetLeft_) {
    *detail = "larger than the archive can hold";
    return Extracted::kRefused;
  }
  if (path->isFolder) {
    return folder.MakeFolders(path->components, detail) ? Extracted::kWritten
                                                        : Extracted::kFailed;
  }
  zip_file_t* file = zip_fopen_index(archive_, index, 0);
  if (file == nullptr) {
    const int code = zip_error_code_zip(zip_get_error(archive_));
    *detail = zip_strerror(archive_);
    // A method the library cannot handle is a refusal, as reading again would not help; other
    // errors count as failures.
    const bool unsupported = code == ZIP_ER_COMPNOTSUPP || code == ZIP_ER_ENCRNOTSUPP;
    return unsupported ? Extracted::kRefused : Extracted::kFailed;
  }
  // The data may not run past the size the entry claims (or the budget).
  uint64_t left = stat.size;
  bool overrun = false;
  std::string readError;
  const auto read = [&](void* buffer, size_t size) -> int64_t {
    // Asks for one byte more than may remain, so surplus data shows itself. With 10 bytes claimed,
    // the first read asks for 11: getting 11 is an overrun, getting 10 leaves 0, and the next read
    // of 1 byte must return the end.
    const zip_int64_t got = zip_fread(file, buffer, std::min<uint64_t>(size, left + 1));
    if (got < 0) {
      readError = zip_file_strerror(file);
      return -1;
    }
    // The negative result makes WriteFile drop its temporary file, so an overlong entry never
    // replaces a target.
    if (static_cast<uint64_t>(got) > left) {
      overrun = true;
      return -1;
    }
    left -= static_cast<uint64_t>(got);
    return got;
  };
  const bool written = folder.WriteFile(path->components, read, detail);
  zip_fclose(file);
  // Charges the bytes handed on even if the write failed: 100 claimed with 40 left costs 60. The
  // subtraction cannot wrap, because the claimed size was checked against the budget.
  budgetLeft_ -= stat.size - left;
  if (written) return Extracted::kWritten;
  if (overrun) {
    *detail = "more data than the entry claims";
    return Extracted::kRefused;
  }
  // The library's reason is more exact than the general message WriteFile left; without a read
  // error that message stands.
  if (!readError.empty()) *detail = readError;
  return Extracted::kFailed;
}

}  // namespace zipkit

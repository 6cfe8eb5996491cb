#include "rules/io/rule_files.h"

#include <cstdint>
#include <stdexcept>

#include "frame/trace.h"
#include "rules/io/scoped_file.h"
#include "winplat/files.h"
#include "winplat/lasterror.h"
#include "winplat/text.h"

VN_TRACE_UNIT(0x62b8f03e, 0xc1d9, 0x47a5, 0x8e, 0x34, 0xaf, 0x12, 0x6c, 0x9d, 0x50, 0xe7);

namespace rules {

bool ReadWholeFile(const std::string& path, std::string& contents) {
  ScopedFile file = ScopedFile::OpenForReading(path, true);
  uint64_t size = 0;
  if (!file.IsOpen() || !file.Size(size)) {
    VN_TRACE_ERROR(10, "ReadWholeFile: cannot open", path, GetLastError());
    return false;
  }
  std::string bytes;
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::exception&) {
    VN_TRACE_ERROR(11, "ReadWholeFile: out of memory", path, static_cast<uint32_t>(size >> 20));
    return false;
  }
  size_t read = 0;
  if (!file.Read(bytes.data(), bytes.size(), read) || read != bytes.size()) {
    VN_TRACE_ERROR(12, "ReadWholeFile: cannot read", path, GetLastError());
    return false;
  }
  contents = std::move(bytes);
  return true;
}

bool FileExists(const std::u16string& path) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

bool FileExists(const std::string& path) { return FileExists(winplat::Utf8ToWide(path)); }

}  // namespace rules

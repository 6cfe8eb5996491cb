#include "rules/packages/cabinet_builder.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "frame/trace.h"
#include "rules/packages/dos_time.h"
#include "winplat/cabinet.h"
#include "winplat/files.h"
#include "winplat/text.h"

VN_TRACE_UNIT(0x8a41d3f6, 0x7be2, 0x4c19, 0xb5, 0x08, 0x6e, 0x93, 0x2f, 0xd1, 0x4a, 0x77);

namespace rules {
namespace {

constexpr uint16_t kRulesPackageSetId = 12357;
constexpr ULONG kLargestCabinet = 0x7FFFFFFF;
constexpr ULONG kFolderThreshold = 900000;
constexpr char kDiskLabel[] = "RULES";
// The attributes a cabinet keeps: read-only, hidden, system, archive.
constexpr DWORD kKeptAttributes = 0x27;

// What the status callback adds up: compressed and plain bytes of the data blocks.
struct BuildTotals {
  uint64_t compressed = 0;
  uint64_t plain = 0;
};

// The library's file calls, over POSIX. Each stores errno into *err on failure.
INT_PTR OpenFile(const char* path, int flags, int mode, int* err, void*) {
  const int fd = ::open(path, flags | O_CLOEXEC, mode);
  if (fd < 0) *err = errno;
  return fd;
}

UINT ReadBytes(INT_PTR file, void* buffer, UINT size, int* err, void*) {
  const ssize_t got = ::read(static_cast<int>(file), buffer, size);
  if (got < 0) {
    *err = errno;
    return static_cast<UINT>(-1);
  }
  return static_cast<UINT>(got);
}

UINT WriteBytes(INT_PTR file, const void* buffer, UINT size, int* err, void*) {
  const ssize_t put = ::write(static_cast<int>(file), buffer, size);
  if (put < 0) {
    *err = errno;
    return 0;
  }
  if (static_cast<UINT>(put) != size) *err = errno;
  return static_cast<UINT>(put);
}

int CloseFile(INT_PTR file, int* err, void*) {
  const int result = ::close(static_cast<int>(file));
  if (result != 0) *err = errno;
  return result;
}

int DeletePath(const char* path, int* err, void*) {
  const int result = ::unlink(path);
  if (result != 0) *err = errno;
  return result;
}

int FilePlaced(CCAB*, const char*, LONG, BOOL, void*) { return 0; }

BOOL NextCabinet(CCAB*, ULONG, void*) { return TRUE; }

LONG Status(UINT kind, ULONG compressed, ULONG plain, void* pv) {
  if (kind == statusFile) {
    auto& totals = *static_cast<BuildTotals*>(pv);
    totals.compressed += compressed;
    totals.plain += plain;
  }
  return 0;
}

// Opens a source file for reading and gives its local modification time and attributes.
INT_PTR OpenSourceInfo(const char* path, USHORT* date, USHORT* time, USHORT* attributes, int* err,
                       void*) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = errno;
    return -1;
  }
  struct stat info {};
  const std::optional<DosDateTime> modified =
      ::fstat(fd, &info) == 0 ? DosFromTime(info.st_mtim.tv_sec) : std::nullopt;
  if (!modified) {
    *err = errno;
    ::close(fd);
    return -1;
  }
  *date = modified->date;
  *time = modified->time;
  const DWORD found = GetFileAttributesW(winplat::Utf8ToWide(path).c_str());
  *attributes = static_cast<USHORT>(found == INVALID_FILE_ATTRIBUTES ? 0 : found & kKeptAttributes);
  return fd;
}

std::string WithSeparator(std::string folder) {
  if (folder.back() != '/') folder += '/';
  return folder;
}

// Fills `text` (of `size` bytes) with `value`; false when it does not fit.
bool CopyText(char* text, size_t size, const std::string& value) {
  if (value.size() >= size) return false;
  std::memcpy(text, value.c_str(), value.size() + 1);
  return true;
}

}  // namespace

bool BuildCabinet(const std::string& cabinetFolder, const std::string& cabinetName,
                  const std::string& sourceFolder, const std::vector<std::string>& names) {
  if (cabinetFolder.empty() || cabinetName.empty() || sourceFolder.empty() || names.empty()) {
    VN_TRACE_ERROR(10, "BuildCabinet: missing argument");
    return false;
  }
  CCAB settings{};
  settings.cb = kLargestCabinet;
  settings.cbFolderThresh = kFolderThreshold;
  settings.iCab = 1;
  settings.iDisk = 0;
  settings.setID = kRulesPackageSetId;
  CopyText(settings.szDisk, sizeof settings.szDisk, kDiskLabel);
  if (!CopyText(settings.szCab, sizeof settings.szCab, cabinetName) ||
      !CopyText(settings.szCabPath, sizeof settings.szCabPath, WithSeparator(cabinetFolder))) {
    VN_TRACE_ERROR(11, "BuildCabinet: name or folder too long", cabinetName, cabinetFolder);
    return false;
  }

  BuildTotals totals;
  ERF error{};
  HFCI context = FCICreate(&error, FilePlaced, std::malloc, std::free, OpenFile, ReadBytes,
                           WriteBytes, CloseFile, nullptr, DeletePath, nullptr, &settings, &totals);
  if (context == nullptr) {
    VN_TRACE_ERROR(12, "BuildCabinet: FCICreate failed", error.erfOper, error.erfType);
    return false;
  }
  const std::string source = WithSeparator(sourceFolder);
  for (const std::string& name : names) {
    const std::string path = source + name;
    if (!FCIAddFile(context, path.c_str(), name.c_str(), FALSE, NextCabinet, Status, OpenSourceInfo,
                    tcompTYPE_MSZIP)) {
      VN_TRACE_ERROR(13, "BuildCabinet: FCIAddFile failed", path, error.erfOper, error.erfType);
      FCIDestroy(context);
      return false;
    }
  }
  if (!FCIFlushCabinet(context, FALSE, NextCabinet, Status)) {
    VN_TRACE_ERROR(14, "BuildCabinet: FCIFlushCabinet failed", cabinetName, error.erfOper,
                   error.erfType);
    FCIDestroy(context);
    return false;
  }
  if (!FCIDestroy(context)) {
    VN_TRACE_ERROR(15, "BuildCabinet: FCIDestroy failed");
    return false;
  }
  VN_TRACE_INFO(16, "BuildCabinet: built", cabinetName, static_cast<uint32_t>(totals.plain),
                static_cast<uint32_t>(totals.compressed));
  return true;
}

}  // namespace rules

#include "rules/packages/cabinet_builder.h"

#include <fcntl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frame/trace.h"
#include "rules/io/file_paths.h"
#include "rules/io/scoped_file.h"
#include "rules/packages/cabinet_files.h"
#include "winplat/cabinet.h"
#include "winplat/files.h"
#include "winplat/lasterror.h"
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
  const INT_PTR file = cabinet_files::Open(path, O_RDONLY, 0);
  FILETIME modified{};
  FILETIME local{};
  if (file == -1 || !GetFileTime(cabinet_files::HandleOf(file), nullptr, nullptr, &modified) ||
      !FileTimeToLocalFileTime(&modified, &local) || !FileTimeToDosDateTime(&local, date, time)) {
    *err = static_cast<int>(GetLastError());
    if (file != -1) cabinet_files::Close(file);
    return -1;
  }
  const DWORD found = GetFileAttributesW(winplat::Utf8ToWide(path).c_str());
  *attributes = static_cast<USHORT>(found == INVALID_FILE_ATTRIBUTES ? 0 : found & kKeptAttributes);
  return file;
}

// Makes an empty file of a fresh name in `folder` for the cabinet to be written to, so
// that the package appears only once complete; its name, or "" when none could be made.
std::string TemporaryNameIn(const std::string& folder) {
  WCHAR path[MAX_PATH + 1] = {};
  if (GetTempFileNameW(winplat::Utf8ToWide(folder).c_str(), u"cab", 0, path) == 0) return {};
  return FileNameOf(winplat::WideToUtf8(path));
}

// Fills `text` (of `size` bytes) with `value`; false when it does not fit.
bool CopyText(char* text, size_t size, const std::string& value) {
  if (value.size() >= size) return false;
  std::memcpy(text, value.c_str(), value.size() + 1);
  return true;
}

// Runs the library over `names` of `source` into the cabinet that `settings` name.
bool WriteCabinet(CCAB& settings, const std::string& source, const std::vector<std::string>& names) {
  BuildTotals totals;
  ERF error{};
  namespace files = cabinet_files;
  HFCI context = FCICreate(&error, FilePlaced, std::malloc, std::free, files::OpenForBuild,
                           files::ReadForBuild, files::WriteForBuild, files::CloseForBuild, nullptr,
                           files::DeleteForBuild, nullptr, &settings, &totals);
  if (context == nullptr) {
    VN_TRACE_ERROR(12, "BuildCabinet: FCICreate failed", error.erfOper, error.erfType);
    return false;
  }
  for (const std::string& name : names) {
    const std::string path = JoinPath(source, name);
    if (!FCIAddFile(context, path.c_str(), name.c_str(), FALSE, NextCabinet, Status, OpenSourceInfo,
                    tcompTYPE_MSZIP)) {
      VN_TRACE_ERROR(13, "BuildCabinet: FCIAddFile failed", path, error.erfOper, error.erfType);
      FCIDestroy(context);
      return false;
    }
  }
  if (!FCIFlushCabinet(context, FALSE, NextCabinet, Status)) {
    VN_TRACE_ERROR(14, "BuildCabinet: FCIFlushCabinet failed", settings.szCab, error.erfOper,
                   error.erfType);
    FCIDestroy(context);
    return false;
  }
  if (!FCIDestroy(context)) {
    VN_TRACE_ERROR(15, "BuildCabinet: FCIDestroy failed");
    return false;
  }
  VN_TRACE_INFO(16, "BuildCabinet: built", settings.szCab, static_cast<uint32_t>(totals.plain),
                static_cast<uint32_t>(totals.compressed));
  return true;
}

}  // namespace

bool BuildCabinet(const std::string& cabinetFolder, const std::string& cabinetName,
                  const std::string& sourceFolder, const std::vector<std::string>& names) {
  if (cabinetFolder.empty() || cabinetName.empty() || sourceFolder.empty() || names.empty()) {
    VN_TRACE_ERROR(10, "BuildCabinet: missing argument");
    return false;
  }
  const std::string folder = WithSeparator(cabinetFolder);
  CCAB settings{};
  settings.cb = kLargestCabinet;
  settings.cbFolderThresh = kFolderThreshold;
  settings.iCab = 1;
  settings.iDisk = 0;
  settings.setID = kRulesPackageSetId;
  CopyText(settings.szDisk, sizeof settings.szDisk, kDiskLabel);
  if (cabinetName.size() >= sizeof settings.szCab ||
      !CopyText(settings.szCabPath, sizeof settings.szCabPath, folder)) {
    VN_TRACE_ERROR(11, "BuildCabinet: name or folder too long", cabinetName, cabinetFolder);
    return false;
  }
  // The cabinet is written under a fresh name beside the package and renamed over it.
  const std::string temporary = TemporaryNameIn(folder);
  if (!CopyText(settings.szCab, sizeof settings.szCab, temporary) || temporary.empty()) {
    VN_TRACE_ERROR(17, "BuildCabinet: cannot make a temporary file", cabinetFolder,
                   GetLastError());
    return false;
  }
  const std::string temporaryPath = JoinPath(folder, temporary);
  if (WriteCabinet(settings, sourceFolder, names) &&
      MoveFileExW(winplat::Utf8ToWide(temporaryPath).c_str(),
                  winplat::Utf8ToWide(JoinPath(folder, cabinetName)).c_str(),
                  MOVEFILE_REPLACE_EXISTING)) {
    return true;
  }
  DeleteFileAt(temporaryPath);
  return false;
}

}  // namespace rules

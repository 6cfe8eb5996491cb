/*
 * Unpacks one cabinet into a folder through the cabinet library, which calls back for each entry.
 * CabExtract checks the path and creates the library context, CopyEntries confirms that the file
 * is a cabinet and starts the copy, and Extraction::Notify steers it: an entry gets a target
 * handle when it opens and its times and attributes when it closes. One Extraction object carries
 * the running total and the list of created files through the callbacks, so a copy that stops
 * halfway can be undone.
 */
#include "rules/packages/cabinet_extractor.h"

#include <fcntl.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "frame/trace.h"
#include "rules/io/file_paths.h"
#include "rules/io/scoped_file.h"
#include "rules/packages/cabinet_files.h"
#include "rules/scoped_execution_timer.h"
#include "winplat/cabinet.h"
#include "winplat/files.h"
#include "winplat/handles.h"
#include "winplat/lasterror.h"
#include "winplat/text.h"

VN_TRACE_UNIT(0xd27b5e08, 0x13c6, 0x4f2a, 0x87, 0xe4, 0x5b, 0x0d, 0x9a, 0x61, 0xc3, 0x2f);

namespace rules {
namespace {

namespace files = cabinet_files;

// The longest cabinet path and target path handled.
constexpr size_t kMaxPathBytes = 9999;
// The attributes a target keeps: read-only, hidden, system, archive.
constexpr DWORD kKeptAttributes = 0x27;

// One extraction: the folder that receives the entries, what it unpacked so far, and
// the files it created.
class Extraction {
 public:
  explicit Extraction(const std::string& folder) : folder_(folder) {}

  // The library's notification: opens each safe entry's target and finishes it once written.
  static INT_PTR Notify(FDINOTIFICATIONTYPE kind, FDINOTIFICATION* notification) {
    // The library hands back the pointer that CopyEntries passed to FDICopy, so it must be an
    // Extraction that outlives that call.
    auto& self = *static_cast<Extraction*>(notification->pv);
    switch (kind) {
      case fdintCOPY_FILE:
        return self.OpenTarget(*notification);
      case fdintCLOSE_FILE_INFO:
        return self.FinishTarget(*notification);
      default:
        return 0;
    }
  }

  // Deletes every file this extraction created.
  void RemoveWritten() const {
    // The attributes are reset first because FinishTarget may have marked a file read-only, and
    // DeleteFileW refuses such files.
    for (const std::string& path : written_) {
      const std::u16string wide = winplat::Utf8ToWide(path);
      SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(wide.c_str());
    }
  }

 private:
  // folder + name; nothing when the name is unsafe or the path too long.
  std::optional<std::string> TargetOf(const std::string& name) const {
    if (!IsSafeEntryName(name)) return std::nullopt;
    std::string target = JoinPath(folder_, name);
    if (target.size() > kMaxPathBytes) return std::nullopt;
    return target;
  }

  // True when an entry of `size` bytes stays within both bounds; counts it then.
  bool Admit(const char* name, LONG size) {
    // The size comes from the cabinet as a signed number, so a negative one is refused before it
    // can be taken for a huge or a zero count.
    const uint64_t bytes = size < 0 ? 0 : static_cast<uint64_t>(size);
    if (size < 0 || bytes > kMaxCabinetEntryBytes) {
      VN_TRACE_ERROR(19, "CabExtract: entry too large", name, static_cast<uint32_t>(size));
      return false;
    }
    // Subtracting keeps the test free of overflow, and the difference can't wrap because unpacked_
    // never exceeds the bound. With a bound of 100 and 80 already counted, an entry of 30 fails
    // (30 > 20) and one of 20 passes.
    if (bytes > kMaxCabinetBytes - unpacked_) {
      VN_TRACE_ERROR(20, "CabExtract: cabinet unpacks too much", name,
                     static_cast<uint32_t>((unpacked_ + bytes) >> 20));
      return false;
    }
    unpacked_ += bytes;
    return true;
  }

  // A handle to write the entry into, 0 to skip it, -1 to stop.
  INT_PTR OpenTarget(const FDINOTIFICATION& notification) {
    // The name is judged before the size, so a skipped entry uses up none of the total and the
    // extraction goes on, while a refused size or a failed open ends it.
    const std::optional<std::string> target = TargetOf(notification.psz1);
    if (!target) {
      VN_TRACE_WARNING(10, "CabExtract: entry skipped", notification.psz1);
      return 0;
    }
    if (!Admit(notification.psz1, notification.cb)) return -1;
    const INT_PTR file = files::Open(target->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0);
    if (file == -1) {
      VN_TRACE_ERROR(11, "CabExtract: cannot create", *target, GetLastError());
      return -1;
    }
    // Recorded only once the open has succeeded, so RemoveWritten leaves alone a path that could
    // not be opened.
    written_.push_back(*target);
    return file;
  }

  // Gives the written entry its times and attributes, then closes it.
  BOOL FinishTarget(const FDINOTIFICATION& notification) const {
    FILETIME local{};
    FILETIME utc{};
    // Cabinet times are local and file times are UTC, hence the two conversions. If either fails
    // the entry keeps the times of its creation and still counts as extracted.
    if (DosDateTimeToFileTime(notification.date, notification.time, &local) &&
        LocalFileTimeToFileTime(&local, &utc)) {
      SetFileTime(files::HandleOf(notification.hf), &utc, nullptr, &utc);
    }
    // The times need the open handle and so come before this; the attributes go by path and follow
    // it. FALSE makes FDICopy fail, which removes the files.
    if (files::Close(notification.hf) != 0) {
      VN_TRACE_ERROR(12, "CabExtract: cannot close", notification.psz1, GetLastError());
      return FALSE;
    }
    // Gives the same path as in OpenTarget, since the folder and the entry name are unchanged.
    const std::optional<std::string> target = TargetOf(notification.psz1);
    if (target) {
      SetFileAttributesW(winplat::Utf8ToWide(*target).c_str(),
                         notification.attribs & kKeptAttributes);
    }
    return TRUE;
  }

  std::string folder_;
  // Sum of the declared sizes of the admitted entries, at most kMaxCabinetBytes.
  uint64_t unpacked_ = 0;
  std::vector<std::string> written_;
};

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Compares the whole component [begin, end), so "a/../b" is caught at 2 to 4 while "a..b", one
// component of four characters, is not.
bool IsParentComponent(const std::string& name, size_t begin, size_t end) {
  return end - begin == 2 && name.compare(begin, 2, "..") == 0;
}

// Runs FDICopy over the cabinet at `cabinetPath` once FDIIsCabinet accepted it.
bool CopyEntries(HFDI context, const ERF& error, const std::string& destinationFolder,
                 const std::string& cabinetPath) {
  // This handle serves only the check. FDICopy opens the cabinet again by folder and name, through
  // the same Open callback.
  const INT_PTR file = files::Open(cabinetPath.c_str(), O_RDONLY, 0);
  if (file == -1) {
    VN_TRACE_ERROR(15, "CabExtract: cannot open", cabinetPath, GetLastError());
    return false;
  }
  FDICABINETINFO info{};
  const bool isCabinet = FDIIsCabinet(context, file, &info) != FALSE;
  files::Close(file);
  if (!isCabinet) {
    VN_TRACE_ERROR(16, "CabExtract: not a cabinet", cabinetPath, error.erfOper);
    return false;
  }
  Extraction extraction(destinationFolder);
  if (!FDICopy(context, FileNameOf(cabinetPath).c_str(), FolderOf(cabinetPath).c_str(), 0,
               Extraction::Notify, nullptr, &extraction)) {
    VN_TRACE_ERROR(17, "CabExtract: FDICopy failed", cabinetPath, error.erfOper);
    extraction.RemoveWritten();
    return false;
  }
  return true;
}

}  // namespace

// Walks the components between separators of either kind. A trailing separator leaves an empty
// last component, which passes: "a/" ends with begin at 2, the size of the name.
bool IsSafeEntryName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':' && IsDriveLetter(name[0])) return false;
  size_t begin = 0;
  for (;;) {
    const size_t end = name.find_first_of("/\\", begin);
    if (IsParentComponent(name, begin, end == std::string::npos ? name.size() : end)) return false;
    if (end == std::string::npos) return true;
    begin = end + 1;
  }
}

bool CabExtract(const std::string& destinationFolder, const std::string& cabinetPath) {
  CScopedExecutionTimer timer(u"CabExtract");
  // The result is ignored because an existing folder also makes the call fail; a folder that is
  // really missing shows up when the first target can't be created.
  CreateDirectoryW(winplat::Utf8ToWide(destinationFolder).c_str(), nullptr);
  if (cabinetPath.empty() || cabinetPath.size() > kMaxPathBytes) {
    VN_TRACE_ERROR(13, "CabExtract: missing or over-long cabinet path",
                   static_cast<uint32_t>(cabinetPath.size()));
    return false;
  }
  // The library keeps this address and writes its error codes here, so it must live until
  // FDIDestroy; CopyEntries reads them through its reference.
  ERF error{};
  HFDI context = FDICreate(std::malloc, std::free, files::Open, files::Read, files::Write,
                           files::Close, nullptr, 1, &error);
  if (context == nullptr) {
    VN_TRACE_ERROR(14, "CabExtract: FDICreate failed", error.erfOper);
    return false;
  }
  const bool extracted = CopyEntries(context, error, destinationFolder, cabinetPath);
  if (!FDIDestroy(context)) {
    VN_TRACE_ERROR(18, "CabExtract: FDIDestroy failed");
    return false;
  }
  return extracted;
}

}  // namespace rules

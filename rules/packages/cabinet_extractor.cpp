#include "rules/packages/cabinet_extractor.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "frame/trace.h"
#include "rules/packages/dos_time.h"
#include "rules/scoped_execution_timer.h"
#include "winplat/cabinet.h"
#include "winplat/files.h"
#include "winplat/text.h"

VN_TRACE_UNIT(0xd27b5e08, 0x13c6, 0x4f2a, 0x87, 0xe4, 0x5b, 0x0d, 0x9a, 0x61, 0xc3, 0x2f);

namespace rules {
namespace {

// The longest cabinet path and target path handled.
constexpr size_t kMaxPathBytes = 9999;
constexpr USHORT kReadOnlyAttribute = 0x1;
constexpr mode_t kTargetMode = 0600;
constexpr mode_t kReadOnlyMode = 0400;

// The library's file calls, over POSIX.
INT_PTR OpenFile(const char* path, int flags, int mode) {
  return ::open(path, flags | O_CLOEXEC, mode);
}

UINT ReadBytes(INT_PTR file, void* buffer, UINT size) {
  const ssize_t got = ::read(static_cast<int>(file), buffer, size);
  return got < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(got);
}

UINT WriteBytes(INT_PTR file, const void* buffer, UINT size) {
  const ssize_t put = ::write(static_cast<int>(file), buffer, size);
  return put < 0 ? 0 : static_cast<UINT>(put);
}

int CloseFile(INT_PTR file) { return ::close(static_cast<int>(file)); }

// One extraction: the folder that receives the entries.
class Extraction {
 public:
  explicit Extraction(const std::string& folder) : folder_(folder) {}

  // The library's notification: opens each safe entry's target and finishes it once written.
  static INT_PTR Notify(FDINOTIFICATIONTYPE kind, FDINOTIFICATION* notification) {
    const auto& self = *static_cast<const Extraction*>(notification->pv);
    switch (kind) {
      case fdintCOPY_FILE:
        return self.OpenTarget(notification->psz1);
      case fdintCLOSE_FILE_INFO:
        return self.FinishTarget(*notification);
      default:
        return 0;
    }
  }

 private:
  // folder + name; nothing when the name is unsafe or the path too long.
  std::optional<std::string> TargetOf(const std::string& name) const {
    if (!IsSafeEntryName(name)) return std::nullopt;
    std::string target = folder_ + name;
    if (target.size() > kMaxPathBytes) return std::nullopt;
    return target;
  }

  // A handle to write the entry into, 0 to skip it, -1 to stop.
  INT_PTR OpenTarget(const char* name) const {
    const std::optional<std::string> target = TargetOf(name);
    if (!target) {
      VN_TRACE_WARNING(10, "CabExtract: entry skipped", name);
      return 0;
    }
    const int fd =
        ::open(target->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kTargetMode);
    if (fd < 0) VN_TRACE_ERROR(11, "CabExtract: cannot create", *target, errno);
    return fd;
  }

  // Gives the written entry its modification time and read-only mark, then closes it.
  BOOL FinishTarget(const FDINOTIFICATION& notification) const {
    const int fd = static_cast<int>(notification.hf);
    if (const std::optional<time_t> modified =
            TimeFromDos({notification.date, notification.time})) {
      const struct timespec times[2] = {{0, UTIME_OMIT}, {*modified, 0}};
      ::futimens(fd, times);
    }
    if ((notification.attribs & kReadOnlyAttribute) != 0) ::fchmod(fd, kReadOnlyMode);
    if (::close(fd) != 0) {
      VN_TRACE_ERROR(12, "CabExtract: cannot close", notification.psz1, errno);
      return FALSE;
    }
    return TRUE;
  }

  std::string folder_;
};

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsParentComponent(const std::string& name, size_t begin, size_t end) {
  return end - begin == 2 && name.compare(begin, 2, "..") == 0;
}

}  // namespace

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
  CreateDirectoryW(winplat::Utf8ToWide(destinationFolder).c_str(), nullptr);
  if (cabinetPath.empty() || cabinetPath.size() > kMaxPathBytes) {
    VN_TRACE_ERROR(13, "CabExtract: missing or over-long cabinet path",
                   static_cast<uint32_t>(cabinetPath.size()));
    return false;
  }
  ERF error{};
  HFDI context = FDICreate(std::malloc, std::free, OpenFile, ReadBytes, WriteBytes, CloseFile,
                           nullptr, 1, &error);
  if (context == nullptr) {
    VN_TRACE_ERROR(14, "CabExtract: FDICreate failed", error.erfOper);
    return false;
  }
  bool extracted = false;
  const INT_PTR file = OpenFile(cabinetPath.c_str(), O_RDONLY, 0);
  if (file == -1) {
    VN_TRACE_ERROR(15, "CabExtract: cannot open", cabinetPath, errno);
  } else {
    FDICABINETINFO info{};
    const bool isCabinet = FDIIsCabinet(context, file, &info) != FALSE;
    CloseFile(file);
    if (!isCabinet) {
      VN_TRACE_ERROR(16, "CabExtract: not a cabinet", cabinetPath, error.erfOper);
    } else {
      const size_t slash = cabinetPath.rfind('/');
      const std::string folder = slash == std::string::npos ? "" : cabinetPath.substr(0, slash + 1);
      const std::string name =
          slash == std::string::npos ? cabinetPath : cabinetPath.substr(slash + 1);
      Extraction extraction(destinationFolder);
      extracted = FDICopy(context, name.c_str(), folder.c_str(), 0, Extraction::Notify, nullptr,
                          &extraction) != FALSE;
      if (!extracted) VN_TRACE_ERROR(17, "CabExtract: FDICopy failed", cabinetPath, error.erfOper);
    }
  }
  if (!FDIDestroy(context)) {
    VN_TRACE_ERROR(18, "CabExtract: FDIDestroy failed");
    return false;
  }
  return extracted;
}

}  // namespace rules

#include "rules/packages/scoped_temp_folder.h"

#include <vector>

#include "frame/trace.h"
#include "rules/io/file_paths.h"
#include "winplat/files.h"
#include "winplat/lasterror.h"
#include "winplat/text.h"

VN_TRACE_UNIT(0x5c0e7a91, 0x2d43, 0x4b8e, 0x9f, 0x61, 0x0a, 0xd2, 0x37, 0xc4, 0x8b, 0x5e);

namespace rules {
namespace {

// Fresh names tried before giving up.
constexpr int kAttempts = 16;

// The machine's temp folder, ending with its separator; empty when the system names none.
std::string SystemTempFolder() {
  std::vector<WCHAR> buffer(MAX_PATH + 1);
  DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  if (length == 0 || length >= buffer.size()) return {};
  return WithSeparator(winplat::WideToUtf8(std::u16string_view(buffer.data(), length)));
}

}  // namespace

ScopedTempFolder::ScopedTempFolder() {
  const std::string parent = SystemTempFolder();
  if (parent.empty()) {
    VN_TRACE_ERROR(10, "ScopedTempFolder: no temp folder", GetLastError());
    return;
  }
  // A fresh name, taken by a folder only this call creates; a name that someone else
  // takes in between is given up for the next one.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    WCHAR name[MAX_PATH + 1] = {};
    if (GetTempFileNameW(winplat::Utf8ToWide(parent).c_str(), u"GKR", 0, name) == 0) break;
    DeleteFileW(name);
    if (CreateDirectoryW(name, nullptr)) {
      path_ = WithSeparator(winplat::WideToUtf8(name));
      return;
    }
  }
  VN_TRACE_ERROR(11, "ScopedTempFolder: cannot make a folder", parent, GetLastError());
}

ScopedTempFolder::~ScopedTempFolder() {
  if (path_.empty()) return;
  // The shell's delete takes a list of paths ended by an empty one.
  const std::u16string paths = winplat::Utf8ToWide(path_) + u'\0';
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = paths.c_str();
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  const int error = SHFileOperationW(&operation);
  if (error != 0) VN_TRACE_ERROR(12, "ScopedTempFolder: cannot remove", path_, error);
}

}  // namespace rules

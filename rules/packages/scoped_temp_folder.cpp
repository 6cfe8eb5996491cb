#include "rules/packages/scoped_temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "frame/trace.h"
#include "winplat/files.h"
#include "winplat/lasterror.h"
#include "winplat/text.h"

VN_TRACE_UNIT(0x5c0e7a91, 0x2d43, 0x4b8e, 0x9f, 0x61, 0x0a, 0xd2, 0x37, 0xc4, 0x8b, 0x5e);

namespace rules {
namespace {

// The machine's temp folder, ending with '/'; empty when the system names none.
std::string SystemTempFolder() {
  std::vector<WCHAR> buffer(MAX_PATH + 1);
  DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  if (length == 0 || length >= buffer.size()) return {};
  std::string folder = winplat::WideToUtf8(std::u16string_view(buffer.data(), length));
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

ScopedTempFolder::ScopedTempFolder() {
  const std::string parent = SystemTempFolder();
  if (parent.empty()) {
    VN_TRACE_ERROR(10, "ScopedTempFolder: no temp folder", GetLastError());
    return;
  }
  std::string pattern = parent + "GKRX-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    VN_TRACE_ERROR(11, "ScopedTempFolder: cannot make a folder", parent, errno);
    return;
  }
  path_ = pattern + '/';
}

ScopedTempFolder::~ScopedTempFolder() {
  if (path_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(path_, error);
  if (error) VN_TRACE_ERROR(12, "ScopedTempFolder: cannot remove", path_, error.value());
}

}  // namespace rules

#include "voradacomm/private_folder.h"

#include <stdlib.h>

#include <array>
#include <cerrno>
#include <string>

#include "frame/trace.h"
#include "vnLib/FileHandle.h"
#include "winplat/files.h"
#include "winplat/lasterror.h"
#include "winplat/paths.h"
#include "winplat/text.h"

VN_TRACE_UNIT(0x5E9F2E19, 0x521D, 0x4071, 0xBF, 0x6E, 0x78, 0x9F, 0x10, 0x6C, 0x2A, 0xFD)

namespace lumpath {
namespace {

// The characters offered to GetTempPathW.
constexpr DWORD kTempPathChars = 520;

}  // namespace

PrivateFolder::~PrivateFolder() {
  for (const std::u16string& file : files_) DeleteFileW(file.c_str());
  if (!folder_.empty() && !RemoveDirectoryW(folder_.c_str())) {
    VN_TRACE_WARNING(10, folder_, GetLastError());
  }
}

HRESULT PrivateFolder::Create() {
  std::array<char16_t, kTempPathChars> temp{};
  const DWORD length = GetTempPathW(kTempPathChars, temp.data());
  if (length == 0 || length >= kTempPathChars) {
    const DWORD error = length == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
    VN_TRACE_ERROR(11, error);
    return HRESULT_FROM_WIN32(error);
  }
  std::string pattern =
      winplat::NativePath(winplat::PathJoin(std::u16string(temp.data(), length), u"vorada-XXXXXX"));
  if (mkdtemp(pattern.data()) == nullptr) {
    VN_TRACE_ERROR(12, pattern, errno);
    return E_FAIL;
  }
  folder_ = winplat::Utf8ToWide(pattern);
  return S_OK;
}

std::u16string PrivateFolder::PathOf(const std::u16string& name) const {
  return winplat::PathJoin(folder_, name);
}

HRESULT PrivateFolder::Store(const std::u16string& name, const uint8_t* bytes, uint32_t size) {
  const std::u16string path = PathOf(name);
  vnLib::CFileHandle file;
  file.Attach(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  if (!file.IsValid()) {
    const DWORD error = GetLastError();
    VN_TRACE_ERROR(13, path, error);
    return HRESULT_FROM_WIN32(error);
  }
  files_.push_back(path);
  if (!file.Write(bytes, size)) {
    const DWORD error = GetLastError();
    VN_TRACE_ERROR(14, path, error);
    return HRESULT_FROM_WIN32(error);
  }
  file.Close();
  return S_OK;
}

}  // namespace lumpath

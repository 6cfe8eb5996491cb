#include "frame/module_path.h"

#include <new>
#include <utility>

#include "winplat/paths.h"
#include "winplat/text.h"

namespace vnTal {
namespace {

// The folder in `buffer` (up to its terminator) joined with `dllName`.
std::u16string Join(const std::u16string& buffer, const char16_t* dllName) {
  std::u16string path(buffer.c_str());
  winplat::PathAddSeparator(path);
  return path.append(dllName);
}

}  // namespace

VNRESULT BuildModulePath(PathProviderFunction getPath, const char16_t* dllName,
                         std::u16string* path) {
  if (dllName == nullptr || path == nullptr) return VN_E_INVALIDARG;
  try {
    const size_t nameLength = winplat::WideLength(dllName);
    std::u16string buffer(nameLength + kPathProviderBytes / sizeof(char16_t) + 1, u'\0');
    uint32_t bytes = kPathProviderBytes;
    if (!getPath(buffer.data(), &bytes)) {
      if (bytes <= kPathProviderBytes) return VN_E_FILE_NOT_FOUND;
      buffer.assign(nameLength + (bytes + 1) / sizeof(char16_t) + 1, u'\0');
      if (!getPath(buffer.data(), &bytes)) return VN_E_FAIL;
    }
    *path = Join(buffer, dllName);
    return VN_OK;
  } catch (const std::bad_alloc&) {
    return VN_E_OUTOFMEMORY;
  }
}

VNRESULT BuildManagedModulePath(PathProviderFunction getPath, const char16_t* dllName,
                                std::u16string* path) {
  if (dllName == nullptr || path == nullptr) return VN_E_INVALIDARG;
  try {
    std::u16string buffer(kMaxManagedPathChars + 1, u'\0');
    uint32_t bytes = kPathProviderBytes;
    if (!getPath(buffer.data(), &bytes)) return VN_E_FILE_NOT_FOUND;
    std::u16string joined = Join(buffer, dllName);
    if (joined.size() > kMaxManagedPathChars) return VN_E_FILE_REJECTED;
    *path = std::move(joined);
    return VN_OK;
  } catch (const std::bad_alloc&) {
    return VN_E_OUTOFMEMORY;
  }
}

}  // namespace vnTal

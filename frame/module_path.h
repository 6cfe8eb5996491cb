// The full path of a sibling module: the folder a path provider reports, a separator and
// the module's file name, under the buffer rules of the two loader families. The DLL
// helpers offer 522 bytes and ask again once with the size a provider reports; the
// managed helpers offer 522 bytes once and refuse paths over 260 characters. Pure
// functions of what the provider answers; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "VnResult.h"

namespace vnTal {

// A path provider's GetPath: copies its folder into `buffer` of *bytes bytes; false when
// it cannot, with *bytes = the bytes needed when the buffer was too small.
using PathProviderFunction = bool (*)(char16_t* buffer, uint32_t* bytes);

// The bytes a helper first offers to a path provider.
inline constexpr uint32_t kPathProviderBytes = 522;
// The longest path the managed helpers hand on, in characters.
inline constexpr size_t kMaxManagedPathChars = 260;

// folder + name for a DLL helper. VN_E_FILE_NOT_FOUND when the provider fails and needs
// no more than 522 bytes, VN_E_FAIL when it fails again with the larger buffer,
// VN_E_OUTOFMEMORY when memory runs out.
VNRESULT BuildModulePath(PathProviderFunction getPath, const char16_t* dllName,
                         std::u16string* path);

// folder + name for a managed helper. VN_E_FILE_NOT_FOUND when the provider fails,
// VN_E_FILE_REJECTED when the path is longer than 260 characters, VN_E_INVALIDARG for a
// null name, VN_E_OUTOFMEMORY when memory runs out.
VNRESULT BuildManagedModulePath(PathProviderFunction getPath, const char16_t* dllName,
                                std::u16string* path);

}  // namespace vnTal

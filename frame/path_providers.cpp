#include "frame/path_providers.h"

#include <string>

#include "frame/this_module.h"
#include "frame/trace.h"
#include "vnLib/Paths.h"

// {8E2B6C41-3F7A-4D95-A1C8-5B0E9D27F463}
VN_TRACE_UNIT(0x8E2B6C41, 0x3F7A, 0x4D95, 0xA1, 0xC8, 0x5B, 0x0E, 0x9D, 0x27, 0xF4, 0x63)

namespace XQShared {

bool CXQSharedPathProvider::GetPath(char16_t* buffer, uint32_t* bytes) {
  std::u16string folder;
  if (vnLib::GetSharedDirectory(folder)) {
    VN_TRACE_INFO(10, folder);
  } else if (!vnLib::GetModuleDirectory(vnTal::ThisModule(), folder)) {
    return false;
  }
  return vnLib::CopyToBuffer(folder.c_str(), buffer, bytes);
}

}  // namespace XQShared

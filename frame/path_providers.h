// Path providers of the folders the module's helpers load sibling modules from, beside
// vnTal::CVNPathProvider (the framework folder). Each offers one static GetPath with
// vnLib::CopyToBuffer's size rule. Any thread may call.
#pragma once

#include <cstdint>

namespace XQShared {

class CXQSharedPathProvider {
 public:
  // Copies the folder the framework's products share, or this module's folder when there
  // is none, into `buffer` of *bytes bytes; false with *bytes = the bytes needed when the
  // buffer is too small, false when neither folder is known.
  static bool GetPath(char16_t* buffer, uint32_t* bytes);
};

}  // namespace XQShared

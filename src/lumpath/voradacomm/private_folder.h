// PrivateFolder is a folder of its own under the system's temporary folder (mode 0700,
// a fresh unique name) for the downloads of one file: nobody else can plant, replace or
// read what it holds. Files are created only when their name is new in it. The folder
// and every file stored in it are removed when the object is destroyed. One thread.
#pragma once

#include <string>
#include <vector>

#include "winplat/types.h"

namespace lumpath {

class PrivateFolder {
 public:
  PrivateFolder() = default;
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  // Makes the folder: S_OK, or the failure (the temporary folder's Win32 error as an
  // HRESULT, E_FAIL when the folder cannot be made).
  HRESULT Create();
  // The path of `name` inside the folder.
  std::u16string PathOf(const std::u16string& name) const;
  // Stores `bytes` as the new file `name`: S_OK, or the Win32 error as an HRESULT.
  HRESULT Store(const std::u16string& name, const uint8_t* bytes, uint32_t size);

 private:
  std::u16string folder_;
  std::vector<std::u16string> files_;
};

}  // namespace lumpath

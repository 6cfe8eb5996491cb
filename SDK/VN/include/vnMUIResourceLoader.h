// CMUIResourceLoader finds the localized resource file of the user's language in the
// folder that "%MUIDIR%" names (or in a folder given instead), loads it as a data file and
// reports its path and language. The file stays loaded until the loader is destroyed;
// callers that need its resources load it again by path. Any thread may ask for the file.
#pragma once

#include <cstdint>
#include <string>

#include "vnLib/CriticalSection.h"
#include "winplat/types.h"

class CMUIResourceLoader {
 public:
  // A loader of `fileName` in the "%MUIDIR%" folder, with `subFolder` appended to that
  // folder when not empty; `folderOverride`, when not empty, is searched instead.
  explicit CMUIResourceLoader(const char16_t* fileName = u"qtUICtlr.loc",
                              const char16_t* subFolder = u"",
                              const char16_t* folderOverride = u"");
  ~CMUIResourceLoader();
  CMUIResourceLoader(const CMUIResourceLoader&) = delete;
  CMUIResourceLoader& operator=(const CMUIResourceLoader&) = delete;

  // The path and language of the file, found and loaded on the first successful call;
  // false (path emptied, language 0) when it cannot be found or loaded.
  bool GetResourceFile(uint16_t& languageId, std::u16string& path);
  // Finds and loads the file unless it is loaded already.
  bool LoadResourceFile();
  // Copies the "%MUIDIR%" folder into `buffer` of *bytes bytes; when the buffer is too
  // small, false with *bytes = the bytes needed.
  bool GetMUIDirectory(char16_t* buffer, uint32_t* bytes);

 private:
  bool LoadResourceFileLocked();
  // The folder to search; false when it cannot be had.
  bool SearchFolder(std::u16string& folder);

  HMODULE resourceModule_ = nullptr;
  std::u16string resourcePath_;
  std::u16string subFolder_;
  std::u16string folderOverride_;
  std::u16string fileName_;
  uint16_t languageId_ = 0;
  vnLib::CCriticalSection lock_;
};

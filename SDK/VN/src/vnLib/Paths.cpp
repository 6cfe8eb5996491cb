#include "vnLib/Paths.h"

#include "vnLib/CoreApi.h"

namespace vnLib {

bool ExpandPathMacros(const char16_t* text, std::u16string& expanded) {
  return core::Api().ExpandPathMacros(text, &expanded) != FALSE;
}

bool AppendPathPart(std::u16string& path, const char16_t* part) {
  return core::Api().AppendPathPart(&path, part) != FALSE;
}

bool CopyToBuffer(const char16_t* text, char16_t* buffer, uint32_t* bytes) {
  return core::Api().CopyToBuffer(text, buffer, bytes) != FALSE;
}

bool GetFrameworkDirectory(std::u16string& folder) {
  return core::Api().GetFrameworkDirectory(&folder) != FALSE;
}

bool GetModuleDirectory(HMODULE module, std::u16string& folder) {
  return core::Api().GetModuleDirectory(module, &folder) != FALSE;
}

bool GetSharedDirectory(std::u16string& folder) {
  return core::Api().GetSharedDirectory(&folder) != FALSE;
}

bool RemoveFile(const char16_t* path, uint32_t flags) {
  return core::Api().RemoveFile(path, flags) != FALSE;
}

bool GetRegistryRoot(std::u16string& root) { return core::Api().GetRegistryRoot(&root) != FALSE; }

bool GetSiloId(std::u16string& silo) { return core::Api().GetSiloId(&silo) != FALSE; }

bool SetIsolationKey(const char16_t* key) { return core::Api().SetIsolationKey(key) != FALSE; }

bool FindMUIResourceFile(const char16_t* folder, const char16_t* fileName, std::u16string& path,
                         uint16_t& languageId) {
  WORD language = 0;
  if (core::Api().FindMUIResourceFile(folder, fileName, &path, &language) == FALSE) {
    return false;
  }
  languageId = language;
  return true;
}

}  // namespace vnLib

namespace vnTal {

bool CVNPathProvider::GetPath(char16_t* buffer, uint32_t* bytes) {
  std::u16string folder;
  if (!vnLib::GetFrameworkDirectory(folder)) return false;
  return vnLib::CopyToBuffer(folder.c_str(), buffer, bytes);
}

}  // namespace vnTal

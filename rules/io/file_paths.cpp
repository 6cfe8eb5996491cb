#include "rules/io/file_paths.h"

#include "winplat/files.h"
#include "winplat/paths.h"
#include "winplat/text.h"

namespace rules {

std::u16string WithSeparator(std::u16string folder) {
  winplat::PathAddSeparator(folder);
  return folder;
}

std::string WithSeparator(const std::string& folder) {
  return winplat::WideToUtf8(WithSeparator(winplat::Utf8ToWide(folder)));
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  return winplat::WideToUtf8(
      winplat::PathJoin(winplat::Utf8ToWide(folder), winplat::Utf8ToWide(name)));
}

std::string FileNameOf(const std::string& path) {
  return winplat::WideToUtf8(winplat::PathFileName(winplat::Utf8ToWide(path)));
}

std::string FolderOf(const std::string& path) {
  const std::string name = FileNameOf(path);
  return path.substr(0, path.size() - name.size());
}

bool IsRegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(winplat::Utf8ToWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsMissing(const char16_t* text) { return text == nullptr || *text == u'\0'; }

}  // namespace rules

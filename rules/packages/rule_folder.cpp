#include "rules/packages/rule_folder.h"

#include <optional>
#include <vector>

#include "rules/io/file_paths.h"
#include "winplat/files.h"
#include "winplat/paths.h"
#include "winplat/text.h"

namespace rules {
namespace {

// The process's current folder; empty when it cannot be told.
std::u16string CurrentFolder() {
  std::vector<WCHAR> buffer(MAX_PATH + 1);
  DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length >= buffer.size()) {
    buffer.resize(length);
    length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  if (length == 0 || length >= buffer.size()) return {};
  return std::u16string(buffer.data(), length);
}

// The input folder as a UTF-8 path ending with '/'; nothing when it is no folder.
std::optional<std::string> InputFolderPath(const std::u16string& folder) {
  std::u16string path = folder;
  if (folder == u".") {
    path = CurrentFolder();
    if (path.empty()) return std::nullopt;
  }
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return std::nullopt;
  }
  return winplat::WideToUtf8(WithSeparator(path));
}

// The path of rule file `name` in `folder`: the entry of exactly that name, or else the
// one a directory search finds regardless of case; nothing when there is none.
std::optional<std::string> FindRuleFile(const std::string& folder, const char* name) {
  const std::u16string wanted = winplat::Utf8ToWide(name);
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(winplat::Utf8ToWide(JoinPath(folder, name)).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::u16string actual = entry.cFileName;
  do {
    if (wanted == entry.cFileName) {
      actual = wanted;
      break;
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return JoinPath(folder, winplat::WideToUtf8(actual));
}

}  // namespace

bool CheckRuleFolder(const char16_t* inputFolder, const char16_t* outputFolder,
                     const char16_t* outputName, std::u16string& errorText, RuleFolder& found) {
  if (IsMissing(inputFolder)) {
    errorText = u"Missing or empty input directory";
    return false;
  }
  if (IsMissing(outputName) || IsMissing(outputFolder)) {
    errorText = u"Missing or empty output directory";
    return false;
  }
  const std::optional<std::string> input = InputFolderPath(inputFolder);
  if (!input) {
    errorText = u"Directory does not exist: " + std::u16string(inputFolder);
    return false;
  }
  RuleFolder checked;
  checked.outputFolder = WithSeparator(outputFolder);
  for (const char* name : kRuleFileNames) {
    std::optional<std::string> path = FindRuleFile(*input, name);
    if (!path) {
      errorText = u"Missing file " + winplat::Utf8ToWide(name);
      return false;
    }
    checked.files.push_back(std::move(*path));
  }
  found = std::move(checked);
  return true;
}

}  // namespace rules

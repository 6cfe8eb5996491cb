#include "rules/packages/rule_folder.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "winplat/files.h"
#include "winplat/text.h"

namespace rules {
namespace {

bool IsMissing(const char16_t* text) { return text == nullptr || *text == u'\0'; }

// The input folder as a UTF-8 path ending with '/'; nothing when it is no folder.
std::optional<std::string> InputFolderPath(const std::u16string& folder) {
  std::u16string path = folder;
  if (folder == u".") {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) return std::nullopt;
    path = winplat::Utf8ToWide(current.string());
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
  const HANDLE search = FindFirstFileW(winplat::Utf8ToWide(folder + name).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::u16string actual = entry.cFileName;
  do {
    if (wanted == entry.cFileName) {
      actual = wanted;
      break;
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return folder + winplat::WideToUtf8(actual);
}

}  // namespace

std::u16string WithSeparator(std::u16string folder) {
  if (folder.empty() || folder.back() != u'/') folder += u'/';
  return folder;
}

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

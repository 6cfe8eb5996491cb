// The path helpers of the rules code, whose paths are UTF-8 texts: joining, splitting and
// testing through the platform's path and file calls, so no separator is spelled out
// elsewhere. Any thread may call them.

#ifndef RULES_IO_FILE_PATHS_H_
#define RULES_IO_FILE_PATHS_H_

#include <string>

namespace rules {

// The folder with a separator at its end (an empty folder stays empty).
std::string WithSeparator(const std::string& folder);
std::u16string WithSeparator(std::u16string folder);

// The folder (with or without its separator) and the name, one separator between them.
std::string JoinPath(const std::string& folder, const std::string& name);

// The last element of `path`, and everything before it with its separator ("" when the
// path has no folder).
std::string FileNameOf(const std::string& path);
std::string FolderOf(const std::string& path);

// True when `path` names an existing file that is no folder.
bool IsRegularFile(const std::string& path);

// True when `text` is null or empty.
bool IsMissing(const char16_t* text);

}  // namespace rules

#endif  // RULES_IO_FILE_PATHS_H_

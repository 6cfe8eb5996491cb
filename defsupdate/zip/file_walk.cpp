/*
 * Walks a folder tree, keeps the regular files whose names match the extension, and sorts them so
 * the result does not depend on directory order. Errors are not reported: the caller gets what was
 * found until then.
 */
#include "defsupdate/zip/file_walk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zipkit {

namespace {

bool EndsWithIgnoringCase(std::string_view name, std::string_view extension) {
  // A name that is nothing but the extension, such as ".xml", does not match.
  if (name.size() <= extension.size()) return false;
  const std::string_view tail = name.substr(name.size() - extension.size());
  return std::equal(tail.begin(), tail.end(), extension.begin(), [](char a, char b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(a) == lower(b);
  });
}

}  // namespace

std::vector<FoundFile> FindFilesWithExtension(const std::string& folder,
                                              std::string_view extension) {
  namespace fs = std::filesystem;
  std::vector<FoundFile> found;
  std::error_code error;
  fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                        error);
  for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
    const fs::file_status status = walk->symlink_status(error);
    // An entry whose status cannot be read is skipped alone, as the increment that follows resets
    // the error; a failed increment ends the walk.
    if (error || !fs::is_regular_file(status)) continue;
    const fs::path& path = walk->path();
    if (!EndsWithIgnoringCase(path.filename().string(), extension)) continue;
    found.push_back({path.lexically_relative(folder).generic_string(), path.string()});
  }
  std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) {
    return a.relativeName < b.relativeName;
  });
  return found;
}

}  // namespace zipkit

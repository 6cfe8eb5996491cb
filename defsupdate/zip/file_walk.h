// Finding the files to pack: every regular file below a folder whose name ends with a
// given extension, without regard to ASCII case. Symbolic links (to files or folders) and
// anything that is not a regular file are left out, and linked folders are not entered.
// Any thread may call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zipkit {

struct FoundFile {
  std::string relativeName;  // components joined with '/'
  std::string path;          // the folder joined with the relative name
};

// The files of `folder` and its subfolders whose names end with `extension` (such as
// ".xml"), ordered by relative name; empty when the folder cannot be read.
std::vector<FoundFile> FindFilesWithExtension(const std::string& folder,
                                              std::string_view extension);

}  // namespace zipkit

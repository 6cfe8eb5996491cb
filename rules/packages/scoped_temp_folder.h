// ScopedTempFolder makes a folder of a fresh unique name under the machine's temp folder
// and removes it, with everything in it, when it goes out of scope. Packages are
// extracted there, so a file planted under a well-known name is never read and nothing of
// one load is left for the next. One thread at a time per object.

#ifndef RULES_PACKAGES_SCOPED_TEMP_FOLDER_H_
#define RULES_PACKAGES_SCOPED_TEMP_FOLDER_H_

#include <string>

namespace rules {

class ScopedTempFolder {
 public:
  // Makes the folder; IsMade tells whether that succeeded.
  ScopedTempFolder();
  // Removes the folder and its contents.
  ~ScopedTempFolder();
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

  // True when the folder exists.
  bool IsMade() const { return !path_.empty(); }

  // The folder's path (UTF-8), ending with its separator; empty when it could not be made.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace rules

#endif  // RULES_PACKAGES_SCOPED_TEMP_FOLDER_H_

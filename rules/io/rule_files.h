// File helpers of the rule readers: whole-file reading and the existence test of the
// rule files. Paths are UTF-8. Any thread may call them.

#ifndef RULES_IO_RULE_FILES_H_
#define RULES_IO_RULE_FILES_H_

#include <string>

namespace rules {

// Reads the whole file at `path` (shared for reading) into `contents`; true only when
// every byte was read. A failure is traced with the system's last error.
bool ReadWholeFile(const std::string& path, std::string& contents);

// True when a directory search for `path` finds an entry.
bool FileExists(const std::string& path);
bool FileExists(const std::u16string& path);

}  // namespace rules

#endif  // RULES_IO_RULE_FILES_H_

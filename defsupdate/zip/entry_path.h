// The relative path an archive entry may be written to: the entry's stored name split
// into folder components, or nothing when the name could reach outside the folder it is
// extracted into. Pure functions; any thread may call.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zipkit {

struct EntryPath {
  std::vector<std::string> components;  // never empty, never "", "." or ".."
  bool isFolder = false;                // the stored name ends with a separator
};

// The components of a stored name, with '\' read as a separator like '/'. Nothing for an
// empty name, an absolute or UNC name, a drive or any other ':', a ".." component, a
// control character, or a name of only separators and ".".
std::optional<EntryPath> SafeEntryPath(std::string_view storedName);

}  // namespace zipkit

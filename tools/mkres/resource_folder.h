// The resources a source folder describes, as mkres packs them into a resource module:
//   <TYPE>/<NAME>   a resource; TYPE is a system type name ("RT_HTML"), a number or a text,
//                   NAME a number or a text (texts are kept in upper case);
//   strings.txt     the string table: lines "<number> <text>" (UTF-8; "\n", "\t" and "\\"
//                   stand for a line end, a tab and a backslash; '#' starts a comment line);
//   version.txt     the version resource ("Key=Value" lines, see winplat/version.h).
// One thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace mkres {

// Entry name ("#23/CHROME_MANIFEST", "#6/#314") -> data, in the container's order.
using Entries = std::map<std::string, std::vector<uint8_t>>;

// Reads the folder; throws std::runtime_error naming the file at fault.
Entries ReadResourceFolder(const std::filesystem::path& folder);

}  // namespace mkres

// Path helpers of the shell's path library, for '/'-separated paths, and their
// std::u16string forms. '\' is an ordinary character here. Pure functions; any thread
// may call.
#pragma once

#include <string>
#include <string_view>

#include "winplat/api.h"
#include "winplat/types.h"

// Removes the last element and its separator in place ("/a/b" -> "/a", "/a" -> "/");
// FALSE when nothing was removed.
WINPLAT_API BOOL PathRemoveFileSpecW(WCHAR* path);

// The last element of path (after the last '/'), or path itself.
WINPLAT_API const WCHAR* PathFindFileNameW(const WCHAR* path);
WINPLAT_API WCHAR* PathFindFileNameW(WCHAR* path);

// Keeps only the last element of path, in place.
WINPLAT_API void PathStripPathW(WCHAR* path);

// TRUE when the path names an existing file or folder.
WINPLAT_API BOOL PathFileExistsW(const WCHAR* path);

// Writes the process's current folder into buffer. Returns its length, the size needed
// (terminator included) when size is too small, or 0 on failure.
WINPLAT_API DWORD GetCurrentDirectoryW(DWORD size, WCHAR* buffer);

namespace winplat {

// Appends '/' unless path is empty or already ends with one.
WINPLAT_API void PathAddSeparator(std::u16string& path);

// folder + '/' + name, with exactly one '/' between them (name alone for an empty folder).
WINPLAT_API std::u16string PathJoin(std::u16string_view folder, std::u16string_view name);

// The path without its last element, as PathRemoveFileSpecW leaves it.
WINPLAT_API std::u16string PathParent(std::u16string_view path);

// The last element of path.
WINPLAT_API std::u16string_view PathFileName(std::u16string_view path);

// The path as the UTF-8 bytes the file system takes. File names are case-insensitive as
// on Windows: each element is taken as written when it exists, else as the entry of its
// folder that matches it without regard to case (keeping the stored case); elements that
// exist in no case stay as written, so a new file takes the case it is given.
WINPLAT_API std::string NativePath(std::u16string_view path);

}  // namespace winplat

// Path helpers for '/'-separated paths.
#include "winplat/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "internal.h"
#include "winplat/lasterror.h"
#include "winplat/text.h"

namespace winplat {
namespace {

// lstat does not follow links, so a dangling symbolic link exists here. On failure errno stays set
// for NativePath to read.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entry of folder whose name equals name without regard to case (the first in byte
// order when several do), or empty.
std::string FindNoCase(const std::string& folder, std::u16string_view name) {
  // An empty folder is the start of a relative path, hence the current directory. unique_ptr skips
  // closedir when opendir returned null.
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(
      opendir(folder.empty() ? "." : folder.c_str()), closedir);
  if (!directory) return {};
  std::string found;
  while (const dirent* entry = readdir(directory.get())) {
    const std::string candidate = entry->d_name;
    // readdir has no fixed order, so keeping the smallest match makes the choice stable: of
    // "Readme" and "README" the latter wins, as 'E' sorts before 'e'.
    if (EqualsNoCase(Utf8ToWide(candidate), name) && (found.empty() || candidate < found)) {
      found = candidate;
    }
  }
  return found;
}

// Walks the path element by element: an element that exists as written is kept, else
// the folder's entry of that name in another case is taken; from the first element that
// exists in no case on, the rest stays as written.
std::string ResolveCase(const std::string& path) {
  std::string resolved;
  size_t start = 0;
  if (!path.empty() && path.front() == '/') {
    resolved = "/";
    start = 1;
  }
  bool matching = true;
  // The bound is inclusive so that the end of the text counts as an element. For "a/" the second
  // pass starts at 2, adds an empty element and ends, which keeps the trailing slash.
  while (start <= path.size()) {
    const size_t slash = std::min(path.find('/', start), path.size());
    std::string element = path.substr(start, slash - start);
    const bool special = element.empty() || element == "." || element == "..";
    if (matching && !special) {
      if (!Exists(resolved + element)) {
        const std::string other = FindNoCase(resolved, Utf8ToWide(element));
        if (other.empty()) {
          matching = false;
        } else {
          element = other;
        }
      }
    }
    resolved += element;
    // Before each element resolved is empty or ends in '/', so resolved + element above is a
    // usable path.
    if (slash < path.size()) resolved += '/';
    start = slash + 1;
  }
  return resolved;
}

}  // namespace

// "a/b" gives "a", "/a" gives "/" and "a" gives an empty string. A trailing slash is not skipped:
// "a/b/" gives "a/b".
std::u16string PathParent(std::u16string_view path) {
  const size_t slash = path.rfind(u'/');
  if (slash == std::u16string_view::npos) return {};
  if (slash == 0) return u"/";
  return std::u16string(path.substr(0, slash));
}

std::u16string_view PathFileName(std::u16string_view path) {
  // A trailing separator belongs to the last element, as the shell treats it.
  const size_t searchEnd = path.size() > 1 ? path.size() - 2 : 0;
  // For "a/b/" the search starts at index 2, past the last slash, finds index 1 and yields "b/". A
  // lone "/" is returned whole by the next test.
  const size_t slash = path.empty() ? std::u16string_view::npos : path.rfind(u'/', searchEnd);
  if (slash == std::u16string_view::npos || (slash == 0 && path.size() == 1)) return path;
  return path.substr(slash + 1);
}

void PathAddSeparator(std::u16string& path) {
  if (!path.empty() && path.back() != u'/') path.push_back(u'/');
}

// Leading slashes of name are dropped, so an absolute name still lands below folder: "/a//" and
// "/b" give "/a/b". An empty folder adds no separator, and a folder of "/" keeps its slash.
std::u16string PathJoin(std::u16string_view folder, std::u16string_view name) {
  while (!name.empty() && name.front() == u'/') name.remove_prefix(1);
  std::u16string joined(folder);
  while (joined.size() > 1 && joined.back() == u'/') joined.pop_back();
  PathAddSeparator(joined);
  joined += name;
  return joined;
}

std::string NativePath(std::u16string_view path) {
  std::string native = WideToUtf8(path);
  // The slow walk runs only when the path or one of its folders was not found. Other errors, such
  // as a refused search, return the path as written. errno is read only after Exists has failed.
  if (native.empty() || Exists(native) || (errno != ENOENT && errno != ENOTDIR)) return native;
  return ResolveCase(native);
}

}  // namespace winplat

BOOL PathRemoveFileSpecW(WCHAR* path) {
  if (!path || !*path) return FALSE;
  const std::u16string_view text(path);
  const size_t slash = text.rfind(u'/');
  if (slash == 0 && text.size() == 1) return FALSE;
  // Without a slash the whole text goes. "/a" keeps 1 character so the root survives, and "a/b" is
  // cut at the slash itself.
  const size_t keep = slash == std::u16string_view::npos ? 0 : (slash == 0 ? 1 : slash);
  path[keep] = u'\0';
  return TRUE;
}

const WCHAR* PathFindFileNameW(const WCHAR* path) {
  if (!path) return nullptr;
  const std::u16string_view text(path);
  // PathFileName returns a tail of text, so the difference in length is the offset of the name.
  return path + (text.size() - winplat::PathFileName(text).size());
}

WCHAR* PathFindFileNameW(WCHAR* path) {
  // The cast to const picks the other overload; without it this function would call itself.
  return const_cast<WCHAR*>(PathFindFileNameW(static_cast<const WCHAR*>(path)));
}

void PathStripPathW(WCHAR* path) {
  if (!path) return;
  const WCHAR* name = PathFindFileNameW(path);
  if (name == path) return;
  // Source and target overlap in the same buffer, which move allows and copy does not. The extra
  // character is the terminator.
  std::char_traits<WCHAR>::move(path, name, std::char_traits<WCHAR>::length(name) + 1);
}

BOOL PathFileExistsW(const WCHAR* path) {
  struct stat info;
  // Unlike Exists, stat follows links, so a link whose target is missing gives FALSE.
  return path && stat(winplat::NativePath(path).c_str(), &info) == 0 ? TRUE : FALSE;
}

DWORD GetCurrentDirectoryW(DWORD size, WCHAR* buffer) {
  std::vector<char> native(4096);
  while (getcwd(native.data(), native.size()) == nullptr) {
    if (errno != ERANGE) {
      SetLastError(winplat::internal::Win32ErrorFromErrno(errno));
      return 0;
    }
    native.resize(native.size() * 2);
  }
  const std::u16string current = winplat::Utf8ToWide(native.data());
  // "/tmp" with a size of 4 writes nothing and returns 5, the room needed with the terminator.
  // With a size of 5 it is copied and 4 is returned.
  if (buffer == nullptr || current.size() >= size) return static_cast<DWORD>(current.size() + 1);
  std::char_traits<WCHAR>::copy(buffer, current.c_str(), current.size() + 1);
  return static_cast<DWORD>(current.size());
}

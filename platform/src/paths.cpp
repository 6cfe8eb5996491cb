// Path helpers for '/'-separated paths.
#include "winplat/paths.h"

#include <sys/stat.h>

#include "winplat/text.h"

namespace winplat {

std::u16string PathParent(std::u16string_view path) {
  const size_t slash = path.rfind(u'/');
  if (slash == std::u16string_view::npos) return {};
  if (slash == 0) return u"/";
  return std::u16string(path.substr(0, slash));
}

std::u16string_view PathFileName(std::u16string_view path) {
  // A trailing separator belongs to the last element, as the shell treats it.
  const size_t searchEnd = path.size() > 1 ? path.size() - 2 : 0;
  const size_t slash = path.empty() ? std::u16string_view::npos : path.rfind(u'/', searchEnd);
  if (slash == std::u16string_view::npos || (slash == 0 && path.size() == 1)) return path;
  return path.substr(slash + 1);
}

void PathAddSeparator(std::u16string& path) {
  if (!path.empty() && path.back() != u'/') path.push_back(u'/');
}

std::u16string PathJoin(std::u16string_view folder, std::u16string_view name) {
  while (!name.empty() && name.front() == u'/') name.remove_prefix(1);
  std::u16string joined(folder);
  while (joined.size() > 1 && joined.back() == u'/') joined.pop_back();
  PathAddSeparator(joined);
  joined += name;
  return joined;
}

std::string NativePath(std::u16string_view path) { return WideToUtf8(path); }

}  // namespace winplat

BOOL PathRemoveFileSpecW(WCHAR* path) {
  if (!path || !*path) return FALSE;
  const std::u16string_view text(path);
  const size_t slash = text.rfind(u'/');
  if (slash == 0 && text.size() == 1) return FALSE;
  const size_t keep = slash == std::u16string_view::npos ? 0 : (slash == 0 ? 1 : slash);
  path[keep] = u'\0';
  return TRUE;
}

const WCHAR* PathFindFileNameW(const WCHAR* path) {
  if (!path) return nullptr;
  const std::u16string_view text(path);
  return path + (text.size() - winplat::PathFileName(text).size());
}

WCHAR* PathFindFileNameW(WCHAR* path) {
  return const_cast<WCHAR*>(PathFindFileNameW(static_cast<const WCHAR*>(path)));
}

void PathStripPathW(WCHAR* path) {
  if (!path) return;
  const WCHAR* name = PathFindFileNameW(path);
  if (name == path) return;
  std::char_traits<WCHAR>::move(path, name, std::char_traits<WCHAR>::length(name) + 1);
}

BOOL PathFileExistsW(const WCHAR* path) {
  struct stat info;
  return path && stat(winplat::NativePath(path).c_str(), &info) == 0 ? TRUE : FALSE;
}

// FindFirstFileW, FindNextFileW and FindClose over a folder listing taken at the start.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "file_times.h"
#include "internal.h"
#include "winplat/files.h"
#include "winplat/handles.h"
#include "winplat/lasterror.h"
#include "winplat/paths.h"
#include "winplat/text.h"

namespace winplat::internal {
namespace {

class SearchObject : public HandleObject {
 public:
  explicit SearchObject(std::vector<WIN32_FIND_DATAW> entries) : entries_(std::move(entries)) {}

  // Copies the next entry; false at the end.
  bool Next(WIN32_FIND_DATAW* data) {
    if (next_ >= entries_.size()) return false;
    *data = entries_[next_++];
    return true;
  }

 private:
  std::vector<WIN32_FIND_DATAW> entries_;
  size_t next_ = 0;
};

// '*' matches any run of characters, '?' one character; letters match without regard to
// case. "*.*" matches every name, as it does on Windows.
bool Matches(std::u16string_view name, std::u16string_view pattern) {
  if (pattern == u"*.*") pattern = u"*";
  size_t n = 0;
  size_t p = 0;
  size_t starPattern = std::u16string_view::npos;
  size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == u'?' || EqualsNoCase(pattern.substr(p, 1), name.substr(n, 1)))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starPattern = p++;
      starName = n;
    } else if (starPattern != std::u16string_view::npos) {
      p = starPattern + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool Describe(const std::string& folder, const std::u16string& name, WIN32_FIND_DATAW* data) {
  struct stat info;
  if (name.size() >= MAX_PATH || stat((folder + "/" + WideToUtf8(name)).c_str(), &info) != 0) {
    return false;
  }
  *data = WIN32_FIND_DATAW{};
  data->dwFileAttributes = S_ISDIR(info.st_mode)      ? FILE_ATTRIBUTE_DIRECTORY
                           : (info.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL
                                                      : FILE_ATTRIBUTE_READONLY;
  data->ftCreationTime = ToFileTime(info.st_ctim);
  data->ftLastAccessTime = ToFileTime(info.st_atim);
  data->ftLastWriteTime = ToFileTime(info.st_mtim);
  if (!S_ISDIR(info.st_mode)) {
    const auto size = static_cast<uint64_t>(info.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
  }
  std::copy(name.begin(), name.end(), data->cFileName);
  return true;
}

}  // namespace
}  // namespace winplat::internal

HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data) {
  using namespace winplat::internal;
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::u16string_view full(pattern);
  const size_t slash = full.rfind(u'/');
  const std::u16string folderText =
      slash == std::u16string_view::npos ? u"." : std::u16string(full.substr(0, slash ? slash : 1));
  const std::u16string_view namePattern =
      slash == std::u16string_view::npos ? full : full.substr(slash + 1);
  const std::string folder = winplat::NativePath(folderText);

  const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(folder.c_str()), closedir);
  if (!directory) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                     : Win32ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  std::vector<WIN32_FIND_DATAW> entries;
  while (const dirent* entry = readdir(directory.get())) {
    const std::u16string name = winplat::Utf8ToWide(entry->d_name);
    WIN32_FIND_DATAW found;
    if (Matches(name, namePattern) && Describe(folder, name, &found)) entries.push_back(found);
  }
  if (entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return winplat::CompareNoCase(a.cFileName, b.cFileName) < 0;
  });
  auto search = std::make_shared<SearchObject>(std::move(entries));
  search->Next(data);
  return InsertHandle(std::move(search));
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data) {
  using namespace winplat::internal;
  const auto search = LookupHandleAs<SearchObject>(handle);
  if (!search) return FailWith(ERROR_INVALID_HANDLE);
  if (!data) return FailWith(ERROR_INVALID_PARAMETER);
  if (!search->Next(data)) return FailWith(ERROR_NO_MORE_FILES);
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  using namespace winplat::internal;
  if (!LookupHandleAs<SearchObject>(handle)) return FailWith(ERROR_INVALID_HANDLE);
  return CloseHandle(handle);
}

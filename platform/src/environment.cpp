// GetEnvironmentVariableW over the process environment.
#include "winplat/environment.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "winplat/lasterror.h"
#include "winplat/text.h"

extern char** environ;

namespace {

// The value of the variable named name, exactly or else in another case; null when unset.
const char* FindVariable(const std::string& name) {
  if (const char* exact = std::getenv(name.c_str())) return exact;
  const std::u16string wanted = winplat::Utf8ToWide(name);
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals &&
        winplat::EqualsNoCase(winplat::Utf8ToWide(std::string_view(*entry, static_cast<size_t>(equals - *entry))), wanted)) {
      return equals + 1;
    }
  }
  return nullptr;
}

}  // namespace

DWORD GetEnvironmentVariableW(const WCHAR* name, WCHAR* buffer, DWORD size) {
  if (!name || !*name || (!buffer && size > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* value = FindVariable(winplat::WideToUtf8(name));
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  const std::u16string text = winplat::Utf8ToWide(value);
  if (text.size() >= size) return static_cast<DWORD>(text.size() + 1);
  std::char_traits<WCHAR>::copy(buffer, text.c_str(), text.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(text.size());
}

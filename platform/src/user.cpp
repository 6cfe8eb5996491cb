// GetUserNameW from the account database entry of the effective uid.
#include "winplat/user.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "internal.h"
#include "winplat/text.h"

namespace {

std::string AccountName(uid_t uid) {
  std::vector<char> scratch(1024);
  for (;;) {
    passwd entry;
    passwd* found = nullptr;
    const int status = getpwuid_r(uid, &entry, scratch.data(), scratch.size(), &found);
    if (status == ERANGE) {
      scratch.resize(scratch.size() * 2);
      continue;
    }
    if (status == 0 && found != nullptr && found->pw_name[0] != '\0') return found->pw_name;
    return std::to_string(uid);
  }
}

}  // namespace

BOOL GetUserNameW(WCHAR* buffer, DWORD* size) {
  using winplat::internal::FailWith;
  if (size == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  const std::u16string name = winplat::Utf8ToWide(AccountName(geteuid()));
  const DWORD needed = static_cast<DWORD>(name.size() + 1);
  if (buffer == nullptr || *size < needed) {
    *size = needed;
    return FailWith(ERROR_INSUFFICIENT_BUFFER);
  }
  name.copy(buffer, name.size());
  buffer[name.size()] = u'\0';
  *size = needed;
  return TRUE;
}

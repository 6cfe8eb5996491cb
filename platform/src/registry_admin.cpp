// The user SIDs that name the hives of HKEY_USERS, and the access-denied test switch.
#include <unistd.h>

#include <string>

#include "registry_state.h"
#include "winplat/registry.h"
#include "winplat/text.h"

namespace winplat {
namespace {

// Linux users have no SID; each uid gets one in the machine's domain, above the
// well-known relative ids (below 1000) as Windows numbers its local accounts.
constexpr char kSidPrefix[] = "S-1-5-21-0-0-0-";
constexpr uint64_t kFirstRelativeId = 1000;

}  // namespace

std::u16string SidFromUid(uint32_t uid) {
  return Utf8ToWide(kSidPrefix + std::to_string(kFirstRelativeId + uid));
}

std::u16string CurrentUserSid() { return SidFromUid(static_cast<uint32_t>(geteuid())); }

LONG SetRegistryAccessDenied(HKEY root, std::u16string_view subKey, bool denied) {
  registry::Session session;
  if (session.status() != ERROR_SUCCESS) return session.status();
  const registry::OpenKey* open = nullptr;
  DWORD result = session.Resolve(root, &open);
  registry::KeyPath path;
  if (result == ERROR_SUCCESS) result = open->key.path.Append(subKey, &path);
  if (result == ERROR_SUCCESS) result = session.store().SetDenied(path, denied);
  return result;
}

}  // namespace winplat

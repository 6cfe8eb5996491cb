/*
 * Reads or edits one registry value, named by a root key and a path, within a Session that lasts
 * for the call. Both operations go through Reach first, and an edit then hands its ChangeList to
 * Dispatch.
 */
#include "registry_edit.h"

#include "registry_state.h"

namespace winplat::registry {
namespace {

// The path of subKey below root, refused when its access-denied switch is set.
DWORD Reach(Session& session, HKEY root, std::u16string_view subKey, KeyPath* path) {
  // Tested here for both callers, which construct the Session but do not look at its status.
  if (session.status() != ERROR_SUCCESS) return session.status();
  const OpenKey* open = nullptr;
  DWORD result = session.Resolve(root, &open);
  if (result == ERROR_SUCCESS) result = open->key.path.Append(subKey, path);
  bool denied = false;
  if (result == ERROR_SUCCESS) result = session.store().IsDenied(*path, &denied);
  if (result == ERROR_SUCCESS && denied) result = ERROR_ACCESS_DENIED;
  return result;
}

}  // namespace

DWORD ReadValue(HKEY root, std::u16string_view subKey, std::u16string_view name, DWORD* type,
                std::vector<uint8_t>* data) {
  Session session;
  KeyPath path;
  DWORD result = Reach(session, root, subKey, &path);
  if (result == ERROR_SUCCESS) result = session.store().GetValue({path}, name, type, data);
  // A deleted key is reported as not found, so callers handle one code for a missing key or value.
  return result == ERROR_KEY_DELETED ? ERROR_FILE_NOT_FOUND : result;
}

DWORD EditValue(HKEY root, std::u16string_view subKey, std::u16string_view name,
                const Store::Edit& edit) {
  Session session;
  KeyPath path;
  DWORD result = Reach(session, root, subKey, &path);
  if (result != ERROR_SUCCESS) return result;
  ChangeList changes;
  result = session.store().EditValue(path, name, edit, &changes);
  // Runs even when the edit failed, with what the list holds.
  session.Dispatch(changes);
  return result;
}

}  // namespace winplat::registry

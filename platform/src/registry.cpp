// The Win32 registry calls over the process's registry state and the machine's store.
#include "winplat/registry.h"

#include <cstring>

#include "registry_state.h"
#include "winplat/text.h"

using winplat::registry::ChangeList;
using winplat::registry::KeyPath;
using winplat::registry::KeyRef;
using winplat::registry::OpenKey;
using winplat::registry::Session;
using winplat::registry::Store;
using winplat::registry::StoredValue;

namespace {

// The longest value name Windows allows, in characters.
constexpr size_t kMaxValueNameLength = 16383;
// RegNotifyChangeKeyValue refuses a filter with bits outside this set, after it has taken off
// REG_NOTIFY_THREAD_AGNOSTIC.
constexpr DWORD kWatchableChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES |
                                    REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_SECURITY;

// Null and empty names are treated alike from here on. A view may not be built from a null
// pointer, hence the test.
std::u16string_view NameOf(const WCHAR* name) {
  return name ? std::u16string_view(name) : std::u16string_view();
}

// The key behind handle when it was opened with right: 6 for an unknown handle, 5 when
// the right is missing.
DWORD OpenFor(Session& session, HKEY handle, DWORD right, const OpenKey** open) {
  const DWORD result = session.Resolve(handle, open);
  if (result != ERROR_SUCCESS) return result;
  // Each bit of right must be granted, so a key opened with only some of them is refused.
  return ((*open)->access & right) == right ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// The path of subKey below handle, refused when the handle's key was deleted or the
// key's access-denied switch is set.
DWORD ReachableKey(Session& session, HKEY handle, const WCHAR* subKey, KeyPath* path) {
  const OpenKey* parent = nullptr;
  DWORD result = session.Resolve(handle, &parent);
  // The check comes before the path is used, so a handle to a deleted key cannot reach another key
  // made later at the same path. The handle's own access rights play no part here.
  if (result == ERROR_SUCCESS && parent->key.id != 0) {
    result = session.store().CheckKey(parent->key);
  }
  // Each later step runs only while result is still ERROR_SUCCESS, so the first failure is the one
  // returned and *path is not read unless Append filled it.
  if (result == ERROR_SUCCESS) result = parent->key.path.Append(NameOf(subKey), path);
  bool denied = false;
  if (result == ERROR_SUCCESS) result = session.store().IsDenied(*path, &denied);
  if (result == ERROR_SUCCESS && denied) result = ERROR_ACCESS_DENIED;
  return result;
}

// Hands a value's type and bytes to the caller's buffers by the RegQueryValueExW rules.
LONG CopyOut(DWORD type, const std::vector<uint8_t>& bytes, DWORD* typeOut, BYTE* data,
             DWORD* dataSize) {
  // The type is written before the size test, so the caller learns it even with ERROR_MORE_DATA.
  if (typeOut) *typeOut = type;
  if (!dataSize) return ERROR_SUCCESS;
  const auto needed = static_cast<DWORD>(bytes.size());
  // For a 10-byte value, a 4-byte buffer is left untouched and gets ERROR_MORE_DATA, while a null
  // data pointer is a size query and succeeds. Both set *dataSize to 10.
  if (data && *dataSize < needed) {
    *dataSize = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed > 0) std::memcpy(data, bytes.data(), needed);
  *dataSize = needed;
  return ERROR_SUCCESS;
}

// Copies a name with its terminator into a buffer of *length characters, by the
// RegEnumKeyExW rules.
LONG CopyName(const std::u16string& name, WCHAR* buffer, DWORD* length) {
  // The equal case fails because the terminator needs a place too: a 5-character name needs
  // *length of at least 6 and sets it to 5. On failure *length keeps the caller's value.
  if (name.size() >= *length) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  *length = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// The type and bytes of the value name of the key behind handle, which must have been
// opened with KEY_QUERY_VALUE.
LONG QueryValue(HKEY key, std::u16string_view name, const DWORD* reserved, const BYTE* data,
                const DWORD* dataSize, DWORD* type, std::vector<uint8_t>* bytes) {
  // A buffer without a size is refused, as its capacity is unknown. A size without a buffer is
  // allowed and asks how much room is needed.
  if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  Session session;
  if (session.status() != ERROR_SUCCESS) return session.status();
  const OpenKey* open = nullptr;
  const DWORD result = OpenFor(session, key, KEY_QUERY_VALUE, &open);
  if (result != ERROR_SUCCESS) return result;
  // The result goes into the caller's own vector, so it can be converted and copied out after this
  // Session has ended.
  return session.store().GetValue(open->key, name, type, bytes);
}

// Runs change(store, ref, &changes) on the key behind handle, which must have been
// opened with KEY_SET_VALUE, and signals the watches of what it changed.
template <typename Operation>
LONG ChangeValues(HKEY handle, const Operation& change) {
  Session session;
  if (session.status() != ERROR_SUCCESS) return session.status();
  const OpenKey* open = nullptr;
  DWORD result = OpenFor(session, handle, KEY_SET_VALUE, &open);
  if (result != ERROR_SUCCESS) return result;
  ChangeList changes;
  result = change(session.store(), open->key, &changes);
  // Runs whether or not change succeeded, with what the list holds by then, and while the session
  // still exists.
  session.Dispatch(changes);
  return result;
}

// RegQueryValueExA converts values of these types to UTF-8 and passes other types through byte for
// byte.
bool IsText(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

}  // namespace

LONG RegOpenKeyExW(HKEY key, const WCHAR* subKey, DWORD /*options*/, DWORD samDesired,
                   HKEY* result) {
  // Past this test *result is set to null first, so each later failure leaves the caller with a
  // null handle rather than an old one.
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Session session;
  if (session.status() != ERROR_SUCCESS) return session.status();
  KeyPath path;
  // The rights of the parent handle are not tested. samDesired is stored with the new handle, and
  // OpenFor compares later calls against it.
  DWORD status = ReachableKey(session, key, subKey, &path);
  int64_t id = 0;
  if (status == ERROR_SUCCESS) status = session.store().FindKey(path, &id);
  if (status != ERROR_SUCCESS) return status;
  *result = session.AddKey({{std::move(path), id}, samDesired});
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, const WCHAR* subKey, DWORD /*reserved*/, WCHAR* /*keyClass*/,
                     DWORD /*options*/, DWORD samDesired, SECURITY_ATTRIBUTES* /*security*/,
                     HKEY* result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Session session;
  if (session.status() != ERROR_SUCCESS) return session.status();
  KeyPath path;
  DWORD status = ReachableKey(session, key, subKey, &path);
  bool created = false;
  int64_t id = 0;
  ChangeList changes;
  if (status == ERROR_SUCCESS) status = session.store().CreateKey(path, &created, &id, &changes);
  // Watches are signalled before the status is looked at and before the new handle is added, so an
  // early return cannot skip them.
  session.Dispatch(changes);
  if (status != ERROR_SUCCESS) return status;
  // The disposition is written only on success; a caller that passes null does without it.
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = session.AddKey({{std::move(path), id}, samDesired});
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  Session session;
  // The session's status is not consulted here, so the answer depends on CloseKey alone.
  return session.CloseKey(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExW(HKEY key, const WCHAR* valueName, DWORD* reserved, DWORD* type,
                      BYTE* data, DWORD* dataSize) {
  DWORD storedType = 0;
  std::vector<uint8_t> bytes;
  const LONG result =
      QueryValue(key, NameOf(valueName), reserved, data, dataSize, &storedType, &bytes);
  if (result != ERROR_SUCCESS) return result;
  // CopyOut runs only once the value was found, so on other errors type, data and dataSize stay as
  // the caller left them.
  return CopyOut(storedType, bytes, type, data, dataSize);
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type,
                      BYTE* data, DWORD* dataSize) {
  DWORD storedType = 0;
  std::vector<uint8_t> bytes;
  const auto name = winplat::Utf8ToWide(valueName ? valueName : "");
  const LONG result = QueryValue(key, name, reserved, data, dataSize, &storedType, &bytes);
  if (result != ERROR_SUCCESS) return result;
  if (!IsText(storedType)) return CopyOut(storedType, bytes, type, data, dataSize);
  // Whole UTF-16 units only; zero units (terminators, separators) stay zero bytes.
  std::u16string units(bytes.size() / sizeof(WCHAR), u'\0');
  // The bytes are copied rather than cast, since a byte buffer need not be aligned for UTF-16. An
  // odd last byte is dropped: 7 bytes make 3 units.
  if (!units.empty()) std::memcpy(units.data(), bytes.data(), units.size() * 2);
  const std::string narrow = winplat::WideToUtf8(units);
  // Sizes are measured after conversion. A stored "é" with its terminator takes 4 bytes in UTF-16
  // but 3 in UTF-8, so 3 is what the caller needs and is told.
  return CopyOut(storedType, std::vector<uint8_t>(narrow.begin(), narrow.end()), type, data,
                 dataSize);
}

LONG RegSetValueExW(HKEY key, const WCHAR* valueName, DWORD /*reserved*/, DWORD type,
                    const BYTE* data, DWORD dataSize) {
  const auto name = NameOf(valueName);
  // Null data is accepted only with a size of 0, which stores an empty value. A name of 16383
  // characters passes and one of 16384 is refused.
  if ((!data && dataSize > 0) || name.size() > kMaxValueNameLength) {
    return ERROR_INVALID_PARAMETER;
  }
  return ChangeValues(key, [&](Store& store, const KeyRef& ref, ChangeList* changes) {
    // Name and bytes are copied into value, so the store works on its own data and not on the
    // caller's pointers.
    const StoredValue value{std::u16string(name), type,
                            std::vector<uint8_t>(data, data + dataSize)};
    return store.SetValue(ref, value, changes);
  });
}

LONG RegDeleteValueW(HKEY key, const WCHAR* valueName) {
  return ChangeValues(key, [&](Store& store, const KeyRef& ref, ChangeList* changes) {
    return store.DeleteValue(ref, NameOf(valueName), changes);
  });
}

LONG RegDeleteKeyW(HKEY key, const WCHAR* subKey) {
  // NameOf would turn null into an empty name, so null has to be refused before ReachableKey sees
  // it.
  if (!subKey) return ERROR_INVALID_PARAMETER;
  Session session;
  if (session.status() != ERROR_SUCCESS) return session.status();
  KeyPath path;
  DWORD result = ReachableKey(session, key, subKey, &path);
  if (result != ERROR_SUCCESS) return result;
  // Tested on the finished path, before the store is asked to delete anything, so a root key is
  // refused however it was reached.
  if (path.IsRoot()) return ERROR_ACCESS_DENIED;
  ChangeList changes;
  result = session.store().DeleteKey(path, &changes);
  session.Dispatch(changes);
  return result;
}

LONG RegEnumKeyExW(HKEY key, DWORD index, WCHAR* name, DWORD* nameLength,
                   DWORD* /*reserved*/, WCHAR* keyClass, DWORD* classLength,
                   FILETIME* lastWriteTime) {
  if (!name || !nameLength) return ERROR_INVALID_PARAMETER;
  Session session;
  if (session.status() != ERROR_SUCCESS) return session.status();
  const OpenKey* open = nullptr;
  DWORD result = OpenFor(session, key, KEY_ENUMERATE_SUB_KEYS, &open);
  std::u16string subkey;
  if (result == ERROR_SUCCESS) result = session.store().SubkeyAt(open->key, index, &subkey);
  if (result != ERROR_SUCCESS) return result;
  // This must come before the next line, which sets to 0 the capacity tested here. The class is
  // given as empty and the write time as zero.
  if (keyClass && classLength && *classLength > 0) keyClass[0] = u'\0';
  if (classLength) *classLength = 0;
  if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
  // Comes last, so ERROR_MORE_DATA for a short name buffer still leaves the class and time outputs
  // written.
  return CopyName(subkey, name, nameLength);
}

LONG RegEnumValueW(HKEY key, DWORD index, WCHAR* valueName, DWORD* valueNameLength,
                   DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize) {
  if (!valueName || !valueNameLength || reserved || (data && !dataSize)) {
    return ERROR_INVALID_PARAMETER;
  }
  Session session;
  if (session.status() != ERROR_SUCCESS) return session.status();
  const OpenKey* open = nullptr;
  DWORD result = OpenFor(session, key, KEY_QUERY_VALUE, &open);
  StoredValue value;
  if (result == ERROR_SUCCESS) result = session.store().ValueAt(open->key, index, &value);
  if (result != ERROR_SUCCESS) return result;
  // The name goes first: if it does not fit, type, data and dataSize are untouched. If only the
  // data does not fit, the name and its length have already been written.
  result = CopyName(value.name, valueName, valueNameLength);
  if (result != ERROR_SUCCESS) return result;
  return CopyOut(value.type, value.data, type, data, dataSize);
}

LONG RegNotifyChangeKeyValue(HKEY key, BOOL watchSubtree, DWORD notifyFilter, HANDLE event,
                             BOOL asynchronous) {
  // The flag is removed before the tests, so a filter holding nothing else counts as empty and is
  // refused. Only asynchronous calls with an event are accepted.
  const DWORD changes = notifyFilter & ~REG_NOTIFY_THREAD_AGNOSTIC;
  if (!asynchronous || !event || changes == 0 || (changes & ~kWatchableChanges) != 0) {
    return ERROR_INVALID_PARAMETER;
  }
  Session session;
  if (session.status() != ERROR_SUCCESS) return session.status();
  const OpenKey* open = nullptr;
  DWORD result = OpenFor(session, key, KEY_NOTIFY, &open);
  // KEY_NOTIFY on the handle is not enough: the key behind it is checked too before a watch is
  // armed.
  if (result == ERROR_SUCCESS) result = session.store().CheckKey(open->key);
  if (result != ERROR_SUCCESS) return result;
  return session.Arm(key, *open, watchSubtree != FALSE, changes, event);
}

// The registry of the machine root: HKEY_LOCAL_MACHINE, HKEY_USERS (one hive per user
// SID; "<SID>_Classes" hives may stand beside them) and HKEY_CURRENT_USER, which is
// HKEY_USERS\<SID of the process's user>. Key and value names are compared without regard
// to case and keep the case they were created with; paths use '\'. Values keep the bytes
// they were given. Every change is one transaction of a SQLite database under the
// machine root, so all processes of the machine share it. RegNotifyChangeKeyValue
// signals changes of this process at once and those of other processes within a second.
// Functions return Win32 codes (0 on success). Any thread may call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "winplat/api.h"
#include "winplat/types.h"

// Root keys. They need not be opened or closed.
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u)))

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// Access rights of an open key. Each call needs the right named at it; the
// KEY_WOW64_* views are accepted and make no difference here.
constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_SET_VALUE = 0x0002;
constexpr DWORD KEY_CREATE_SUB_KEY = 0x0004;
constexpr DWORD KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr DWORD KEY_NOTIFY = 0x0010;
constexpr DWORD KEY_CREATE_LINK = 0x0020;
constexpr DWORD KEY_WOW64_64KEY = 0x0100;
constexpr DWORD KEY_WOW64_32KEY = 0x0200;
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_WRITE = 0x20006;
constexpr DWORD KEY_EXECUTE = KEY_READ;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

// Options and dispositions of RegCreateKeyExW. Volatile keys are kept like the others.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Filters of RegNotifyChangeKeyValue: subkeys created or deleted, values set or deleted.
// Attribute and security changes never happen here.
constexpr DWORD REG_NOTIFY_CHANGE_NAME = 0x1;
constexpr DWORD REG_NOTIFY_CHANGE_ATTRIBUTES = 0x2;
constexpr DWORD REG_NOTIFY_CHANGE_LAST_SET = 0x4;
constexpr DWORD REG_NOTIFY_CHANGE_SECURITY = 0x8;
constexpr DWORD REG_NOTIFY_THREAD_AGNOSTIC = 0x10000000;

// Opens an existing key below key (subKey null or empty: key itself): 2 when it does not
// exist, 5 when its access-denied switch is set.
WINPLAT_API LONG RegOpenKeyExW(HKEY key, const WCHAR* subKey, DWORD options,
                               DWORD samDesired, HKEY* result);

// Opens the key, creating it and the missing keys above it; *disposition (when given)
// tells REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY. The class, options and security
// attributes are ignored.
WINPLAT_API LONG RegCreateKeyExW(HKEY key, const WCHAR* subKey, DWORD reserved,
                                 WCHAR* keyClass, DWORD options, DWORD samDesired,
                                 SECURITY_ATTRIBUTES* security, HKEY* result,
                                 DWORD* disposition);

// Closes an open key and ends its change watches without signalling them.
WINPLAT_API LONG RegCloseKey(HKEY key);

// Reads a value (name null or empty: the default value) with KEY_QUERY_VALUE. Sizes are
// in bytes: a null data gives the size in *dataSize; a short buffer gives 234 and the
// size needed. Strings come as stored, terminator only if it was stored.
WINPLAT_API LONG RegQueryValueExW(HKEY key, const WCHAR* valueName, DWORD* reserved,
                                  DWORD* type, BYTE* data, DWORD* dataSize);

// RegQueryValueExW with a UTF-8 name; REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ data come
// converted to UTF-8, sizes in bytes of the converted text.
WINPLAT_API LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved,
                                  DWORD* type, BYTE* data, DWORD* dataSize);

// Writes a value of any type as the bytes given, with KEY_SET_VALUE.
WINPLAT_API LONG RegSetValueExW(HKEY key, const WCHAR* valueName, DWORD reserved,
                                DWORD type, const BYTE* data, DWORD dataSize);

// Deletes a value with KEY_SET_VALUE (2 when there is none).
WINPLAT_API LONG RegDeleteValueW(HKEY key, const WCHAR* valueName);

// Deletes the key below key (subKey empty: key itself) with its values; 5 when it has
// subkeys or its access-denied switch is set, 2 when it does not exist.
WINPLAT_API LONG RegDeleteKeyW(HKEY key, const WCHAR* subKey);

// Subkey index, in name order, with KEY_ENUMERATE_SUB_KEYS. *nameLength is the buffer's
// size in characters and becomes the name's length without terminator; 234 when the name
// does not fit, 259 past the last subkey. The class is empty; lastWriteTime is zero.
WINPLAT_API LONG RegEnumKeyExW(HKEY key, DWORD index, WCHAR* name, DWORD* nameLength,
                               DWORD* reserved, WCHAR* keyClass, DWORD* classLength,
                               FILETIME* lastWriteTime);

// Value index, in creation order, with KEY_QUERY_VALUE: name as RegEnumKeyExW, type and
// data as RegQueryValueExW; 259 past the last value.
WINPLAT_API LONG RegEnumValueW(HKEY key, DWORD index, WCHAR* valueName,
                               DWORD* valueNameLength, DWORD* reserved, DWORD* type,
                               BYTE* data, DWORD* dataSize);

// Arms a one-shot watch (KEY_NOTIFY): event is signalled once at the first change of the
// filter's kinds at the key (or, with watchSubtree, below it), or when the key is
// deleted. Arming the same key with the same event again replaces the watch. Only
// asynchronous watches are offered (87 otherwise).
WINPLAT_API LONG RegNotifyChangeKeyValue(HKEY key, BOOL watchSubtree, DWORD notifyFilter,
                                         HANDLE event, BOOL asynchronous);

namespace winplat {

// The SID this system gives a Linux user: "S-1-5-21-0-0-0-" and 1000 + uid.
WINPLAT_API std::u16string SidFromUid(uint32_t uid);

// The SID of the process's (effective) user, whose hive HKEY_CURRENT_USER names.
WINPLAT_API std::u16string CurrentUserSid();

// Test switch: while set, opening, creating or deleting exactly this key (not its
// subkeys) answers ERROR_ACCESS_DENIED, in every process of the machine root.
WINPLAT_API LONG SetRegistryAccessDenied(HKEY root, std::u16string_view subKey,
                                         bool denied);

}  // namespace winplat

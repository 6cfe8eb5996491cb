// The operations of the framework core module (vnLib.dll) by ordinal. The core module
// exports one C function, VnLibGetOrdinalTable, that hands out its table of operations
// indexed by these ordinals; the vnLib:: classes call through the copy BindCoreApi made
// of it. VNLIB_CORE_OPERATIONS lists every operation once as
// OP(ordinal, name, result type, parameter list), so the table and its callers agree by
// construction; the list names its types as seen from namespace vnLib::core, where its
// users live. Operations never throw; text results go into std::u16string objects the
// caller owns. Each operation's thread rules are those of the vnLib:: class that uses it.
#pragma once

#include <cstdint>
#include <string>

#include "ITalBase.h"
#include "winplat/types.h"

class IValueArray;

namespace vnLib {

class IStringObject;
class IBufferObject;
class IManagedLoader;

namespace core {

// Opaque objects of the core module.
struct Lock;
struct Queue;

using ThreadStart = DWORD (*)(void* context);
using WorkFunction = void (*)(void* item);

// clang-format off
#define VNLIB_CORE_OPERATIONS(OP)                                                          \
  /* Threads and locks */                                                                  \
  OP(1, ThreadCreate, HANDLE, (ThreadStart start, void* context, DWORD stackSize,          \
                               DWORD flags, DWORD* threadId))                              \
  OP(2, ThreadIsRunning, BOOL, (HANDLE thread))                                            \
  OP(3, CurrentThreadId, DWORD, ())                                                        \
  OP(4, LockCreate, Lock*, ())                                                             \
  OP(5, LockDestroy, void, (Lock* lock))                                                   \
  OP(6, LockEnter, BOOL, (Lock* lock, DWORD milliseconds))                                 \
  OP(7, LockLeave, void, (Lock* lock))                                                     \
  /* Kernel objects and waits */                                                           \
  OP(10, SecurityAttributesCreate, BOOL, (SECURITY_ATTRIBUTES* attributes))                \
  OP(11, EventCreate, HANDLE, (SECURITY_ATTRIBUTES* attributes, BOOL manualReset,          \
                               BOOL initialState, const char16_t* name))                   \
  OP(12, EventOpen, HANDLE, (DWORD access, BOOL inherit, const char16_t* name))            \
  OP(13, EventSet, BOOL, (HANDLE event))                                                   \
  OP(14, EventReset, BOOL, (HANDLE event))                                                 \
  OP(15, EventPulse, BOOL, (HANDLE event))                                                 \
  OP(16, MutexCreate, HANDLE, (SECURITY_ATTRIBUTES* attributes, BOOL initialOwner,         \
                               const char16_t* name))                                      \
  OP(17, MutexOpen, HANDLE, (DWORD access, BOOL inherit, const char16_t* name))            \
  OP(18, MutexRelease, BOOL, (HANDLE mutex))                                               \
  OP(19, HandleWait, DWORD, (HANDLE handle, DWORD milliseconds))                           \
  OP(20, HandleClose, BOOL, (HANDLE handle))                                               \
  OP(21, FileWrite, BOOL, (HANDLE file, const void* data, DWORD bytes))                    \
  /* Registry keys; results are Win32 error codes */                                       \
  OP(30, RegKeyOpen, DWORD, (HKEY root, const char16_t* subkey, DWORD access, BOOL create, \
                             HKEY* key))                                                   \
  OP(31, RegKeyClose, DWORD, (HKEY key))                                                   \
  OP(32, RegGetString, DWORD, (HKEY key, const char16_t* name, std::u16string* text))      \
  OP(33, RegSetString, DWORD, (HKEY key, const char16_t* name, const char16_t* text))      \
  OP(34, RegGetDword, DWORD, (HKEY key, const char16_t* name, DWORD* value))               \
  OP(35, RegSetDword, DWORD, (HKEY key, const char16_t* name, DWORD value))                \
  OP(36, RegDeleteValue, DWORD, (HKEY key, const char16_t* name))                          \
  OP(37, RegEnumKey, DWORD, (HKEY key, DWORD index, std::u16string* name))                 \
  /* Paths and the framework's configuration */                                            \
  OP(40, ExpandPathMacros, BOOL, (const char16_t* text, std::u16string* expanded))         \
  OP(41, AppendPathPart, BOOL, (std::u16string* path, const char16_t* part))               \
  OP(42, CopyToBuffer, BOOL, (const char16_t* text, char16_t* buffer, DWORD* bytes))       \
  OP(43, GetFrameworkDirectory, BOOL, (std::u16string* folder))                            \
  OP(44, GetModuleDirectory, BOOL, (HMODULE module, std::u16string* folder))               \
  OP(45, GetSharedDirectory, BOOL, (std::u16string* folder))                               \
  OP(46, RemoveFile, BOOL, (const char16_t* path, DWORD flags))                            \
  OP(47, GetRegistryRoot, BOOL, (std::u16string* root))                                    \
  OP(48, GetSiloId, BOOL, (std::u16string* silo))                                          \
  OP(49, SetIsolationKey, BOOL, (const char16_t* key))                                     \
  OP(50, FindMUIResourceFile, BOOL, (const char16_t* folder, const char16_t* fileName,     \
                                     std::u16string* path, WORD* languageId))              \
  /* Framework objects, each with one reference for the caller */                          \
  OP(60, CreateStringObject, IStringObject*, (const char16_t* text))                       \
  OP(61, CreateArrayObject, IValueArray*, ())                                              \
  OP(62, CreateBufferObject, IBufferObject*, ())                                           \
  OP(63, GetManagedLoader, IManagedLoader*, ())                                            \
  OP(64, CreateProductInfoObject, ITalBase*, ())                                           \
  /* Job queues */                                                                         \
  OP(70, QueueCreate, Queue*, ())                                                          \
  OP(71, QueueDestroy, void, (Queue* queue))                                               \
  OP(72, QueueStart, BOOL, (Queue* queue, DWORD threads, DWORD maxWaiting, DWORD stopMode))\
  OP(73, QueueIsStarted, BOOL, (Queue* queue))                                             \
  OP(74, QueuePost, BOOL, (Queue* queue, WorkFunction run, WorkFunction discard,           \
                           void* item))                                                    \
  OP(75, QueueStop, void, (Queue* queue))                                                  \
  OP(76, QueueWait, BOOL, (Queue* queue, DWORD milliseconds))                              \
  /* Operating system */                                                                   \
  OP(80, IsVistaOrLater, BOOL, ())
// clang-format on

// One typedef per operation: <name>Function.
#define VNLIB_CORE_FUNCTION_TYPE(ordinal, name, result, params) \
  using name##Function = result(*) params noexcept;
VNLIB_CORE_OPERATIONS(VNLIB_CORE_FUNCTION_TYPE)
#undef VNLIB_CORE_FUNCTION_TYPE

// The ordinals by name.
enum Ordinal : uint32_t {
#define VNLIB_CORE_ORDINAL(ordinal, name, result, params) k##name = ordinal,
  VNLIB_CORE_OPERATIONS(VNLIB_CORE_ORDINAL)
#undef VNLIB_CORE_ORDINAL
};

// A slot of the exported table; each is cast back to its <name>Function type.
using AnyFunction = void (*)();

// The exported table: entries[ordinal], null where an ordinal is not offered.
struct OrdinalTable {
  uint32_t count;
  const AnyFunction* entries;
};

// The name and type of the core module's one export.
inline constexpr char kGetOrdinalTableName[] = "VnLibGetOrdinalTable";
using GetOrdinalTableFunction = const OrdinalTable* (*)();

}  // namespace core
}  // namespace vnLib

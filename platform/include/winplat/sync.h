// Threads, critical sections, interlocked operations, events, mutexes and waits.
// Unnamed objects belong to the process. Named events and mutexes are shared by every
// process that uses the same machine root: Create of an existing name opens it (last
// error 183), Open never creates (2), a name lives while any process holds a handle to
// it, and a mutex whose owning thread or process died is handed to the next waiter with
// WAIT_ABANDONED. Names are compared case-sensitively. Access masks are accepted and not
// enforced. All functions may be called from any thread.
#pragma once

#include <mutex>

#include "winplat/api.h"
#include "winplat/types.h"

// Access masks of OpenEventW and OpenMutexW.
constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003;
constexpr DWORD MUTEX_MODIFY_STATE = 0x0001;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;

constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD CREATE_SUSPENDED = 0x4;

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

// Starts a thread running start(parameter). The handle is signalled when the thread
// ends. CREATE_SUSPENDED is not supported (87).
WINPLAT_API HANDLE CreateThread(SECURITY_ATTRIBUTES* attributes, size_t stackSize,
                                LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags,
                                DWORD* threadId);

// The thread's return value, or STILL_ACTIVE while it runs.
WINPLAT_API BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

// The calling thread's system-wide id.
WINPLAT_API DWORD GetCurrentThreadId();

// The calling process's id.
WINPLAT_API DWORD GetCurrentProcessId();

// Suspends the calling thread for at least milliseconds.
WINPLAT_API void Sleep(DWORD milliseconds);

// A re-entrant lock of one process. Usable once constructed; the calls below keep the
// Win32 shape.
struct CRITICAL_SECTION {
  std::recursive_mutex lock;
};

// Nothing to do beyond construction; kept for the Win32 calling pattern.
WINPLAT_API void InitializeCriticalSection(CRITICAL_SECTION* section);

// Nothing to release; kept for the Win32 calling pattern.
WINPLAT_API void DeleteCriticalSection(CRITICAL_SECTION* section);

// Takes the lock, waiting as long as needed; re-entrant.
WINPLAT_API void EnterCriticalSection(CRITICAL_SECTION* section);

// Takes the lock when it is free or already held by this thread.
WINPLAT_API BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);

// Releases one level of the lock.
WINPLAT_API void LeaveCriticalSection(CRITICAL_SECTION* section);

// Atomic operations on 32-bit values; they return the new value (Increment, Decrement)
// or the previous one (Exchange, CompareExchange).
WINPLAT_API LONG InterlockedIncrement(volatile LONG* value);
WINPLAT_API LONG InterlockedDecrement(volatile LONG* value);
WINPLAT_API LONG InterlockedExchange(volatile LONG* value, LONG newValue);
WINPLAT_API LONG InterlockedCompareExchange(volatile LONG* value, LONG newValue, LONG comparand);

// Creates an event, or opens the existing event of that name (last error 183; the
// other arguments are then ignored). A name held by a mutex fails with 6.
WINPLAT_API HANDLE CreateEventW(SECURITY_ATTRIBUTES* attributes, BOOL manualReset,
                                BOOL initialState, const WCHAR* name);

// Opens an existing named event; null with 2 when there is none.
WINPLAT_API HANDLE OpenEventW(DWORD access, BOOL inheritHandle, const WCHAR* name);

// Signals the event: a manual-reset event releases every waiter and stays signalled; an
// auto-reset event releases one waiter, or stays signalled until one comes.
WINPLAT_API BOOL SetEvent(HANDLE event);

// Puts the event into the non-signalled state.
WINPLAT_API BOOL ResetEvent(HANDLE event);

// Releases the threads waiting at this moment (an auto-reset event: one of them) and
// leaves the event non-signalled.
WINPLAT_API BOOL PulseEvent(HANDLE event);

// Creates a mutex (owned by the calling thread when initialOwner), or opens the existing
// mutex of that name (last error 183, initialOwner ignored). A name held by an event
// fails with 6.
WINPLAT_API HANDLE CreateMutexW(SECURITY_ATTRIBUTES* attributes, BOOL initialOwner,
                                const WCHAR* name);

// Opens an existing named mutex; null with 2 when there is none.
WINPLAT_API HANDLE OpenMutexW(DWORD access, BOOL inheritHandle, const WCHAR* name);

// Releases one level of ownership; FALSE with 288 when the caller does not own it.
WINPLAT_API BOOL ReleaseMutex(HANDLE mutex);

// Waits until the object is signalled: WAIT_OBJECT_0, WAIT_ABANDONED (a mutex whose
// owner died, now owned by the caller), WAIT_TIMEOUT or WAIT_FAILED. Acquiring consumes
// an auto-reset event and takes a mutex (re-entrant per thread).
WINPLAT_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Waits for one (waitAll FALSE) or all of count objects, count 1..64. Wait-any returns
// WAIT_OBJECT_0 + the lowest index signalled at the time and acquires only that object;
// WAIT_ABANDONED_0 + index for an abandoned mutex. Wait-all acquires all at once; its
// objects must be distinct and all named or all unnamed (else 87).
WINPLAT_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                         DWORD milliseconds);

// Files and folders through POSIX calls, shaped as the Win32 calls the module makes.
// Paths are UTF-16 with '/' as separator; file names match without regard to case, as
// NativePath resolves them (winplat/paths.h). Share modes are enforced among the
// processes of one machine root: a handle's access and share flags hold until it is
// closed or its process ends, and an open, delete, move or copy they forbid fails with
// ERROR_SHARING_VIOLATION (32). Security attributes are accepted and ignored.
// GetTempPathW names the machine root's temp folder. Any thread may call; a file handle
// must not be used by two threads at once.
#pragma once

#include "winplat/api.h"
#include "winplat/types.h"

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD GENERIC_ALL = 0x10000000;
// The right to delete or rename the file, as CreateFileW's access.
constexpr DWORD DELETE = 0x00010000;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

// Creation dispositions of CreateFileW.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// A symbolic link: GetFileAttributesW gives its target's attributes with this bit.
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
// Records the move (or, with no target, the deletion) to run at the next start of the
// machine instead of doing it now; the record lives in the registry stand-in.
constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x4;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

// Opens or creates a file. CREATE_ALWAYS and OPEN_ALWAYS on an existing file succeed
// with last error 183; CREATE_NEW on one fails with 80. A folder cannot be opened (5).
// Returns INVALID_HANDLE_VALUE on failure.
WINPLAT_API HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD shareMode,
                               SECURITY_ATTRIBUTES* attributes, DWORD disposition,
                               DWORD flagsAndAttributes, HANDLE templateFile);

// CreateFileW with a UTF-8 path.
WINPLAT_API HANDLE CreateFileA(const char* path, DWORD access, DWORD shareMode,
                               SECURITY_ATTRIBUTES* attributes, DWORD disposition,
                               DWORD flagsAndAttributes, HANDLE templateFile);

// Reads up to size bytes at the file position; *bytesRead 0 at the end of the file.
// Overlapped input is not supported (must be null).
WINPLAT_API BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* bytesRead,
                          void* overlapped);

// Writes size bytes at the file position (all of them, or fails).
WINPLAT_API BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* bytesWritten,
                           void* overlapped);

// Low 32 bits of the file size, the high ones into *high when given;
// INVALID_FILE_SIZE with a last error on failure.
WINPLAT_API DWORD GetFileSize(HANDLE file, DWORD* high);

// Moves the file position; returns its low 32 bits (INVALID_SET_FILE_POINTER on failure).
WINPLAT_API DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);

// Makes the file's data durable.
WINPLAT_API BOOL FlushFileBuffers(HANDLE file);

// The times of an open file; a null pointer leaves that time out. File systems here keep
// no creation time: GetFileTime gives the last status change, SetFileTime ignores it.
WINPLAT_API BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess,
                             FILETIME* lastWrite);
WINPLAT_API BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess,
                             const FILETIME* lastWrite);

// UTC and local file times, converted through the process's time zone.
WINPLAT_API BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
WINPLAT_API BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);

// DOS date and time words (years 1980 to 2107, seconds in steps of two) and file times,
// with no time zone between them; FALSE (87) for a time or fields out of their range.
WINPLAT_API BOOL FileTimeToDosDateTime(const FILETIME* time, WORD* dosDate, WORD* dosTime);
WINPLAT_API BOOL DosDateTimeToFileTime(WORD dosDate, WORD dosTime, FILETIME* time);

// Deletes a file (not a folder: 5).
WINPLAT_API BOOL DeleteFileW(const WCHAR* path);

// Renames a file or folder; fails with 183 when the target exists.
WINPLAT_API BOOL MoveFileW(const WCHAR* from, const WCHAR* to);

// Renames with MOVEFILE_* flags: REPLACE_EXISTING replaces a file, COPY_ALLOWED copies
// across file systems, DELAY_UNTIL_REBOOT records the move (to null: deletion) for the
// next start.
WINPLAT_API BOOL MoveFileExW(const WCHAR* from, const WCHAR* to, DWORD flags);

// Copies a file with its permission bits; with failIfExists an existing target fails (80).
// The target appears complete or not at all.
WINPLAT_API BOOL CopyFileW(const WCHAR* from, const WCHAR* to, BOOL failIfExists);

// FILE_ATTRIBUTE_* of a path, or INVALID_FILE_ATTRIBUTES (last error 2 or 3).
WINPLAT_API DWORD GetFileAttributesW(const WCHAR* path);

// Sets FILE_ATTRIBUTE_READONLY (write bits off) or clears it; other bits are ignored.
WINPLAT_API BOOL SetFileAttributesW(const WCHAR* path, DWORD attributes);

// Creates one folder; 183 when it exists, 3 when its parent does not.
WINPLAT_API BOOL CreateDirectoryW(const WCHAR* path, SECURITY_ATTRIBUTES* attributes);

// Removes an empty folder; 145 when it is not empty, 267 when it is a file.
WINPLAT_API BOOL RemoveDirectoryW(const WCHAR* path);

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};

// Starts a search of folder/pattern, where the pattern's '*' and '?' match without
// regard to case; "." and ".." are listed as Windows lists them. Returns a search handle
// and the first entry, or INVALID_HANDLE_VALUE (2 when nothing matches, 3 when the
// folder does not exist).
WINPLAT_API HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data);

// The next entry; FALSE with 18 at the end.
WINPLAT_API BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data);

// Ends a search.
WINPLAT_API BOOL FindClose(HANDLE search);

// Writes the machine root's temp folder, ending with '/', into buffer (created when
// missing). Returns its length, or the size needed (terminator included) when size is
// too small, or 0 on failure.
WINPLAT_API DWORD GetTempPathW(DWORD size, WCHAR* buffer);

// Makes folder/<prefix, at most 3 characters><hex number>.TMP into buffer (MAX_PATH
// characters). unique 0 picks a number whose file does not exist yet and creates the
// empty file; otherwise the name is only made. Returns the number, or 0 on failure.
WINPLAT_API UINT GetTempFileNameW(const WCHAR* folder, const WCHAR* prefix, UINT unique,
                                  WCHAR* buffer);

// File systems here have no short names: copies the path when it exists. Returns the
// length, the size needed when size is too small, or 0 (2 when the path does not exist).
WINPLAT_API DWORD GetShortPathNameW(const WCHAR* path, WCHAR* buffer, DWORD size);

// Shell file operations; only FO_DELETE is supported.
constexpr UINT FO_MOVE = 1;
constexpr UINT FO_COPY = 2;
constexpr UINT FO_DELETE = 3;
constexpr UINT FO_RENAME = 4;
constexpr WORD FOF_SILENT = 0x4;
constexpr WORD FOF_NOCONFIRMATION = 0x10;
constexpr WORD FOF_ALLOWUNDO = 0x40;
constexpr WORD FOF_NOERRORUI = 0x400;

struct SHFILEOPSTRUCTW {
  void* hwnd;
  UINT wFunc;
  const WCHAR* pFrom;  // paths, each zero-terminated, the list ended by a second zero
  const WCHAR* pTo;
  WORD fFlags;
  BOOL fAnyOperationsAborted;
  void* hNameMappings;
  const WCHAR* lpszProgressTitle;
};

// FO_DELETE removes every listed file or folder with all its content. Returns 0 on
// success, else a Win32 error code (2 when a path does not exist; 50 for other operations).
WINPLAT_API int SHFileOperationW(SHFILEOPSTRUCTW* operation);

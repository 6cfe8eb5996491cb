// The file calls that the cabinet library is given, over the platform's file calls: a
// cabinet handle is a platform file handle, open flags are the C runtime's. The same
// calls serve building (with an error out that receives the system's last error) and
// extraction. Any thread may call them on handles it owns.

#ifndef RULES_PACKAGES_CABINET_FILES_H_
#define RULES_PACKAGES_CABINET_FILES_H_

#include "winplat/cabinet.h"

namespace rules::cabinet_files {

// Opens `path` as the C runtime's open flags ask (read, write or both; create, truncate,
// exclusive), sharing it for reading only; -1 on failure.
INT_PTR Open(const char* path, int flags, int mode);
// The bytes read (0 at the end), or UINT max on failure.
UINT Read(INT_PTR file, void* buffer, UINT size);
// The bytes written; fewer than `size` on failure.
UINT Write(INT_PTR file, const void* buffer, UINT size);
// 0 when the file was closed.
int Close(INT_PTR file);

// The same calls with the compression library's error out and user data.
INT_PTR OpenForBuild(const char* path, int flags, int mode, int* err, void* pv);
UINT ReadForBuild(INT_PTR file, void* buffer, UINT size, int* err, void* pv);
UINT WriteForBuild(INT_PTR file, const void* buffer, UINT size, int* err, void* pv);
int CloseForBuild(INT_PTR file, int* err, void* pv);
int DeleteForBuild(const char* path, int* err, void* pv);

// The platform file handle behind a cabinet handle.
inline HANDLE HandleOf(INT_PTR file) { return reinterpret_cast<HANDLE>(file); }
inline INT_PTR CabinetHandleOf(HANDLE handle) { return reinterpret_cast<INT_PTR>(handle); }

}  // namespace rules::cabinet_files

#endif  // RULES_PACKAGES_CABINET_FILES_H_

// Cabinet files with MSZIP compression, built and extracted through the caller's
// callbacks in the shape of the system's cabinet library. A compression context (FCI)
// collects files and writes one cabinet; a decompression context (FDI) recognises
// cabinets and offers each entry to a notification callback that decides whether, and
// where, it is written. A context belongs to one thread at a time; separate contexts may
// be used on separate threads. Callbacks run on the calling thread and must not throw.
#pragma once

#include <cstddef>
#include <cstdint>

#include "winplat/api.h"
#include "winplat/types.h"

using USHORT = uint16_t;
using INT_PTR = intptr_t;

// The outcome of a failed call: the library's error code (FCIERR_* or FDIERROR_*), the
// errno a callback reported, and whether an error happened.
struct ERF {
  int erfOper;
  int erfType;
  BOOL fError;
};

// ---------------------------------------------------------------------------------------
// Compression (FCI)

enum FCIERROR : int {
  FCIERR_NONE = 0,
  FCIERR_OPEN_SRC = 1,          // a source file could not be opened
  FCIERR_READ_SRC = 2,          // a source file could not be read to its end
  FCIERR_ALLOC_FAIL = 3,        // out of memory
  FCIERR_BAD_COMPR_TYPE = 5,    // a compression other than MSZIP was asked for
  FCIERR_CAB_FILE = 6,          // the cabinet file could not be written
  FCIERR_USER_ABORT = 7,        // a callback asked to stop
  FCIERR_MCI_FAIL = 8,          // the compressor failed (for instance a name added twice)
  FCIERR_CAB_FORMAT_LIMIT = 9,  // the settings or the data exceed what one cabinet holds
};

constexpr unsigned CB_MAX_DISK_NAME = 256;
constexpr unsigned CB_MAX_CABINET_NAME = 256;
constexpr unsigned CB_MAX_CAB_PATH = 256;

// Settings of the cabinet being built. The cabinet is written to szCabPath followed
// directly by szCab, so a folder in szCabPath ends with '/'. A cabinet holds all its
// files in one folder, so cbFolderThresh is not used. Reserve areas are not supported
// (must be 0); the disk label is not stored in a single cabinet.
struct CCAB {
  ULONG cb;  // largest cabinet size allowed; cabinets are never split
  ULONG cbFolderThresh;
  UINT cbReserveCFHeader;
  UINT cbReserveCFFolder;
  UINT cbReserveCFData;
  int iCab;
  int iDisk;
  int fFailOnIncompressible;
  USHORT setID;  // written into the cabinet header
  char szDisk[CB_MAX_DISK_NAME];
  char szCab[CB_MAX_CABINET_NAME];
  char szCabPath[CB_MAX_CAB_PATH];
};

using TCOMP = USHORT;
constexpr TCOMP tcompTYPE_MSZIP = 0x0001;

// The kind of progress that the status callback receives: one data block compressed,
// cb1 its compressed size, cb2 its plain size.
constexpr UINT statusFile = 0;

struct FciContext;
using HFCI = FciContext*;

// File calls of the compression context. Each reports a failure by its result (-1 from
// open and seek, UINT max from read, fewer bytes than asked from write, non-zero from
// close and delete) and stores the errno into *err; pv is the context's user data.
using PFNFCIALLOC = void* (*)(size_t size);  // malloc and free fit
using PFNFCIFREE = void (*)(void* memory);
using PFNFCIOPEN = INT_PTR (*)(const char* path, int flags, int mode, int* err, void* pv);
using PFNFCIREAD = UINT (*)(INT_PTR file, void* buffer, UINT size, int* err, void* pv);
using PFNFCIWRITE = UINT (*)(INT_PTR file, const void* buffer, UINT size, int* err, void* pv);
using PFNFCICLOSE = int (*)(INT_PTR file, int* err, void* pv);
using PFNFCISEEK = LONG (*)(INT_PTR file, LONG distance, int origin, int* err, void* pv);
using PFNFCIDELETE = int (*)(const char* path, int* err, void* pv);
// Makes a temporary file name. Never called: cabinets are assembled in memory.
using PFNFCIGETTEMPFILE = BOOL (*)(char* name, int size, void* pv);
// Tells that a file was placed into the cabinet described; -1 stops the build.
using PFNFCIFILEPLACED = int (*)(CCAB* cabinet, const char* name, LONG size, BOOL continuation,
                                 void* pv);
// Asks for the settings of a following cabinet. Never called: cabinets are never split.
using PFNFCIGETNEXTCABINET = BOOL (*)(CCAB* cabinet, ULONG previousSize, void* pv);
// Reports progress (statusFile); -1 stops the build.
using PFNFCISTATUS = LONG (*)(UINT kind, ULONG cb1, ULONG cb2, void* pv);
// Opens a source file for reading and gives its DOS date and time and its attributes;
// -1 when it cannot.
using PFNFCIGETOPENINFO = INT_PTR (*)(const char* path, USHORT* date, USHORT* time,
                                      USHORT* attributes, int* err, void* pv);

// Makes a compression context for one cabinet with the given settings; null on failure
// (*error tells why). pv is handed to every callback. Every callback must be given
// except seek and getTempFile, which are never called.
WINPLAT_API HFCI FCICreate(ERF* error, PFNFCIFILEPLACED filePlaced, PFNFCIALLOC allocate,
                           PFNFCIFREE release, PFNFCIOPEN open, PFNFCIREAD read, PFNFCIWRITE write,
                           PFNFCICLOSE close, PFNFCISEEK seek, PFNFCIDELETE deleteFile,
                           PFNFCIGETTEMPFILE getTempFile, CCAB* settings, void* pv);

// Reads sourcePath through getOpenInfo and the read and close calls and adds it under
// nameInCabinet; execute marks it to run after extraction. Only MSZIP is supported.
// Progress is reported by FCIFlushCabinet, which compresses.
WINPLAT_API BOOL FCIAddFile(HFCI context, const char* sourcePath, const char* nameInCabinet,
                            BOOL execute, PFNFCIGETNEXTCABINET getNextCabinet, PFNFCISTATUS status,
                            PFNFCIGETOPENINFO getOpenInfo, TCOMP compression);

// Compresses the files added, reports each data block to status, and writes the
// cabinet through the open, write and close calls; a cabinet that cannot be written
// completely is deleted. The context is then ready for a new cabinet.
WINPLAT_API BOOL FCIFlushCabinet(HFCI context, BOOL getNextCabinet,
                                 PFNFCIGETNEXTCABINET getNextCabinetCallback, PFNFCISTATUS status);

// Releases a compression context and the files it still held.
WINPLAT_API BOOL FCIDestroy(HFCI context);

// ---------------------------------------------------------------------------------------
// Decompression (FDI)

enum FDIERROR : int {
  FDIERROR_NONE = 0,
  FDIERROR_CABINET_NOT_FOUND = 1,  // the cabinet file could not be opened
  FDIERROR_NOT_A_CABINET = 2,
  FDIERROR_UNKNOWN_CABINET_VERSION = 3,
  FDIERROR_CORRUPT_CABINET = 4,  // unreadable, or its data does not decompress
  FDIERROR_ALLOC_FAIL = 5,
  FDIERROR_BAD_COMPR_TYPE = 6,  // a folder uses a compression other than MSZIP
  FDIERROR_TARGET_FILE = 8,  // an entry could not be written through the write call
  FDIERROR_USER_ABORT = 11,  // the notification callback asked to stop
};

// What the header of a cabinet says.
struct FDICABINETINFO {
  LONG cbCabinet;
  USHORT cFolders;
  USHORT cFiles;
  USHORT setID;
  USHORT iCabinet;
  BOOL fReserve;
  BOOL hasprev;
  BOOL hasnext;
};

// Notifications that FDICopy sends for each entry it may write.
enum FDINOTIFICATIONTYPE : int {
  fdintCOPY_FILE = 2,        // answer a handle opened for writing, 0 to skip, -1 to stop
  fdintCLOSE_FILE_INFO = 3,  // the entry is written: close hf, apply date, time, attributes
};

struct FDINOTIFICATION {
  LONG cb;           // copy: the entry's size; close: 1 when it is marked to run
  const char* psz1;  // the entry's name, relative, with '/' between folders
  void* pv;          // the user data given to FDICopy
  INT_PTR hf;        // close: the handle the copy notification answered
  USHORT date;       // DOS date and time as stored in the cabinet
  USHORT time;
  USHORT attribs;    // as stored: read-only 0x1, hidden 0x2, system 0x4, archive 0x20, run 0x40
};

struct FdiContext;
using HFDI = FdiContext*;

// File calls of the decompression context, reporting failures as the FCI calls do
// (without an errno).
using PFNALLOC = void* (*)(size_t size);
using PFNFREE = void (*)(void* memory);
using PFNOPEN = INT_PTR (*)(const char* path, int flags, int mode);
using PFNREAD = UINT (*)(INT_PTR file, void* buffer, UINT size);
using PFNWRITE = UINT (*)(INT_PTR file, const void* buffer, UINT size);
using PFNCLOSE = int (*)(INT_PTR file);
// Never called: cabinets are read from start to end.
using PFNSEEK = LONG (*)(INT_PTR file, LONG distance, int origin);
using PFNFDINOTIFY = INT_PTR (*)(FDINOTIFICATIONTYPE kind, FDINOTIFICATION* notification);
// Enciphered cabinets are not supported: FDICopy takes no decryption callback (null).
using PFNFDIDECRYPT = int (*)(void* decryption);

// Makes a decompression context; null on failure (*error tells why). The processor
// type is accepted and not used.
WINPLAT_API HFDI FDICreate(PFNALLOC allocate, PFNFREE release, PFNOPEN open, PFNREAD read,
                           PFNWRITE write, PFNCLOSE close, PFNSEEK seek, int cpuType, ERF* error);

// Reads a cabinet header from the file's current position and describes it in *info;
// FALSE when the file holds no cabinet.
WINPLAT_API BOOL FDIIsCabinet(HFDI context, INT_PTR file, FDICABINETINFO* info);

// Extracts the cabinet at folder + name (folder empty or ending with '/'). Each entry,
// whatever its name, is offered to notify with fdintCOPY_FILE (its name with '\'
// turned into '/', its size in cb); the bytes of an accepted entry go through the write
// call, then fdintCLOSE_FILE_INFO hands its handle back. The notification decides which
// names are safe to write. A cabinet that is part of a set, uses another compression
// than MSZIP, has data blocks past its end or files beyond their folder's data fails
// before anything is offered. On failure, files already accepted may be incomplete.
WINPLAT_API BOOL FDICopy(HFDI context, const char* name, const char* folder, int flags,
                         PFNFDINOTIFY notify, PFNFDIDECRYPT decrypt, void* pv);

// Releases a decompression context.
WINPLAT_API BOOL FDIDestroy(HFDI context);

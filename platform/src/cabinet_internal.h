// What the compression and extraction calls share: ownership of the GLib objects that
// libgcab works with, transfers between the caller's file callbacks and GLib byte
// buffers, entry dates, and error reporting. Any thread may use these on objects it owns.
#pragma once

#include <glib-object.h>
#include <libgcab.h>

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "winplat/cabinet.h"

namespace winplat::cabinet {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct GDateTimeUnref {
  void operator()(GDateTime* time) const { g_date_time_unref(time); }
};
struct GByteArrayUnref {
  void operator()(GByteArray* array) const { g_byte_array_unref(array); }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using BytesPtr = std::unique_ptr<GBytes, GBytesUnref>;
using DateTimePtr = std::unique_ptr<GDateTime, GDateTimeUnref>;

// The attribute bit of an entry marked to run after extraction.
inline constexpr USHORT kRunAfterExtract = 0x40;

// Bytes moved per call of the caller's read and write callbacks.
inline constexpr UINT kTransferChunk = 64 * 1024;

// What a read callback answers on failure.
inline constexpr UINT kReadFailed = 0xFFFFFFFF;

// Reads through read(buffer, size) -> UINT until it answers 0; null when it fails or
// the content would exceed 4 GiB, which no cabinet can hold.
template <typename Read>
BytesPtr ReadToEnd(Read read) {
  std::unique_ptr<GByteArray, GByteArrayUnref> buffer(g_byte_array_new());
  for (;;) {
    const guint used = buffer->len;
    if (used > G_MAXUINT32 - kTransferChunk) return nullptr;
    g_byte_array_set_size(buffer.get(), used + kTransferChunk);
    const UINT got = read(buffer->data + used, kTransferChunk);
    if (got > kTransferChunk) return nullptr;
    g_byte_array_set_size(buffer.get(), used + got);
    if (got == 0) return BytesPtr(g_byte_array_free_to_bytes(buffer.release()));
  }
}

// Writes all of data through write(buffer, size) -> UINT; false at the first short write.
template <typename Write>
bool WriteAll(Write write, const uint8_t* data, size_t size) {
  while (size > 0) {
    const UINT chunk = size < kTransferChunk ? static_cast<UINT>(size) : kTransferChunk;
    if (write(data, chunk) != chunk) return false;
    data += chunk;
    size -= chunk;
  }
  return true;
}

// A cabinet entry's DOS date and time fields, which libgcab keeps as a UTC GDateTime
// with the same fields. Null when the fields name no valid date.
DateTimePtr DateTimeFromDos(uint16_t date, uint16_t time);

// The DOS fields of an entry's date; 0 and 0 when it has none.
void DosFromEntry(GCabFile* entry, uint16_t* date, uint16_t* time);

// Builds a context in memory from the caller's allocator, as the callbacks promise;
// null when the allocator gives none.
template <typename Context, typename... Args>
Context* NewInCallerMemory(PFNALLOC allocate, PFNFREE release, Args&&... args) {
  void* memory = allocate(sizeof(Context));
  if (memory == nullptr) return nullptr;
  try {
    return new (memory) Context(release, std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    release(memory);
    return nullptr;
  }
}

// Ends a context made by NewInCallerMemory and gives its memory back.
template <typename Context>
void DeleteInCallerMemory(Context* context) {
  const PFNFREE release = context->release;
  context->~Context();
  release(context);
}

// Fills *error (when given) with a failure: the call's error code and a callback's errno.
inline BOOL ReportError(ERF* error, int code, int errnoValue = 0) {
  if (error != nullptr) *error = ERF{code, errnoValue, TRUE};
  return FALSE;
}

}  // namespace winplat::cabinet

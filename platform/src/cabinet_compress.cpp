// Building cabinets: files are read through the caller's callbacks into a libgcab cabinet
// held in memory, which the flush compresses, completes with the set identifier that
// libgcab cannot write, and writes through the caller's file calls.

#include <fcntl.h>

#include <cstring>
#include <string>
#include <vector>

#include "cabinet_format.h"
#include "cabinet_internal.h"
#include "winplat/cabinet.h"

namespace cab = winplat::cabinet;

namespace {

// Turns a fixed character array into a string, stopping at the first zero or at N, so an array
// filled to its last byte needs no terminator.
template <size_t N>
std::string FixedText(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

}  // namespace

// The caller's callbacks and settings, and the cabinet being assembled.
struct FciContext {
  // What the filePlaced callback is told about a file. It is kept from AddFile until the flush,
  // when the callbacks are made.
  struct PlacedFile {
    std::string name;
    LONG size;
  };

  FciContext(PFNFCIFREE releaseMemory, ERF* errorRecord, PFNFCIFILEPLACED placedCallback,
             PFNFCIOPEN openCallback, PFNFCIREAD readCallback, PFNFCIWRITE writeCallback,
             PFNFCICLOSE closeCallback, PFNFCIDELETE deleteCallback, const CCAB& cabinetSettings,
             void* userData)
      : release(releaseMemory),
        error(errorRecord),
        filePlaced(placedCallback),
        open(openCallback),
        read(readCallback),
        write(writeCallback),
        close(closeCallback),
        deleteFile(deleteCallback),
        settings(cabinetSettings),
        pv(userData) {
    // Runs after the members are initialised, so a new context can take files at once.
    StartCabinet();
  }

  // Returns FALSE in every case, so callers can record the error and leave in one return
  // statement.
  BOOL Fail(int code, int errnoValue = 0) const {
    return cab::ReportError(error, code, errnoValue);
  }

  // An empty cabinet with its one MSZIP folder (libgcab writes a single folder).
  void StartCabinet() {
    cabinet.reset(gcab_cabinet_new());
    folder.reset(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
    // The cabinet and the context both refer to this folder: AddFile fills it through the context,
    // and the flush writes it through the cabinet.
    gcab_cabinet_add_folder(cabinet.get(), folder.get(), nullptr);
    placed.clear();
  }

  PFNFCIFREE release;
  ERF* error;
  PFNFCIFILEPLACED filePlaced;
  PFNFCIOPEN open;
  PFNFCIREAD read;
  PFNFCIWRITE write;
  PFNFCICLOSE close;
  PFNFCIDELETE deleteFile;
  // A copy of the caller's structure, so changes the caller makes to its own CCAB after FCICreate
  // have no effect here. The filePlaced callback receives a pointer to this copy.
  CCAB settings;
  void* pv;

  cab::GObjectPtr<GCabCabinet> cabinet;
  cab::GObjectPtr<GCabFolder> folder;
  std::vector<PlacedFile> placed;  // files added since the cabinet was started, in order
};

namespace {

// Reads a whole source file through the caller's callbacks.
BOOL ReadSource(FciContext& context, const char* path, PFNFCIGETOPENINFO getOpenInfo,
                cab::BytesPtr* content, USHORT* date, USHORT* time, USHORT* attributes) {
  int openError = 0;
  // The callback both opens the file and supplies its DOS date, time and attributes, so there is
  // no separate query for them.
  const INT_PTR file = getOpenInfo(path, date, time, attributes, &openError, context.pv);
  if (file == -1) return context.Fail(FCIERR_OPEN_SRC, openError);
  int readError = 0;
  *content = cab::ReadToEnd([&](void* buffer, UINT size) {
    return context.read(file, buffer, size, &readError, context.pv);
  });
  int closeError = 0;
  // Close before looking at the content, so that the handle is released after a failed read too.
  const bool closed = context.close(file, &closeError, context.pv) == 0;
  // The read error is tested first: when reading and closing both fail, the caller sees the cause
  // and not the consequence.
  if (!*content) return context.Fail(FCIERR_READ_SRC, readError);
  if (!closed) return context.Fail(FCIERR_READ_SRC, closeError);
  return TRUE;
}

// Puts one source file into the current folder. The content is held in memory from here on;
// nothing reaches the cabinet file before the flush.
BOOL AddFile(FciContext& context, const char* sourcePath, const char* nameInCabinet, BOOL execute,
             PFNFCIGETOPENINFO getOpenInfo) {
  cab::BytesPtr content;
  USHORT date = 0;
  USHORT time = 0;
  USHORT attributes = 0;
  if (!ReadSource(context, sourcePath, getOpenInfo, &content, &date, &time, &attributes)) {
    return FALSE;
  }
  const gsize size = g_bytes_get_size(content.get());
  const cab::GObjectPtr<GCabFile> entry(gcab_file_new_with_bytes(nameInCabinet, content.get()));
  // Fields that name no valid date give a null stamp, and the entry is then added without a date
  // instead of being refused.
  if (const cab::DateTimePtr stamp = cab::DateTimeFromDos(date, time)) {
    gcab_file_set_date_time(entry.get(), stamp.get());
  }
  const USHORT run = execute ? cab::kRunAfterExtract : 0;
  // The execute argument alone decides the run bit, whatever the source attributes say: 0x60
  // without execute becomes 0x20, and 0x20 with execute becomes 0x60.
  gcab_file_set_attributes(entry.get(), (attributes & ~cab::kRunAfterExtract) | run);

  if (!gcab_folder_add_file(context.folder.get(), entry.get(), FALSE, nullptr, nullptr)) {
    return context.Fail(FCIERR_MCI_FAIL);
  }
  // Recorded after the folder has accepted the entry, so the flush does not announce a file that
  // was refused.
  context.placed.push_back({nameInCabinet, static_cast<LONG>(size)});
  return TRUE;
}

// Writes the finished cabinet through the caller's file calls; deletes it when it could
// not be written completely.
BOOL WriteCabinetFile(FciContext& context, const uint8_t* data, size_t size) {
  // The two parts are joined without a separator, so szCabPath must end in its own: "out/" and
  // "a.cab" give "out/a.cab".
  const std::string path =
      FixedText(context.settings.szCabPath) + FixedText(context.settings.szCab);
  int openError = 0;
  const INT_PTR file = context.open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666,
                                    &openError, context.pv);
  if (file == -1) return context.Fail(FCIERR_CAB_FILE, openError);
  int writeError = 0;
  const bool written = cab::WriteAll(
      [&](const uint8_t* chunk, UINT chunkSize) {
        return context.write(file, chunk, chunkSize, &writeError, context.pv);
      },
      data, size);
  int closeError = 0;
  // The close result counts as well, since a delayed write error may first show up here.
  const bool closed = context.close(file, &closeError, context.pv) == 0;
  if (written && closed) return TRUE;
  // A failed delete is not reported; the error record keeps the write or close error that led to
  // it.
  int deleteError = 0;
  context.deleteFile(path.c_str(), &deleteError, context.pv);
  return context.Fail(FCIERR_CAB_FILE, written ? closeError : writeError);
}

// Announces the placed files, builds the cabinet in memory, checks it and writes it out. All
// callbacks that may abort come before WriteCabinetFile, so a user abort leaves no partial cabinet
// on disk and does not truncate an existing one.
BOOL FlushCabinet(FciContext& context, PFNFCISTATUS status) {
  for (const FciContext::PlacedFile& file : context.placed) {
    if (context.filePlaced(&context.settings, file.name.c_str(), file.size, FALSE, context.pv) ==
        -1) {
      return context.Fail(FCIERR_USER_ABORT);
    }
  }
  const cab::GObjectPtr<GOutputStream> stream(g_memory_output_stream_new_resizable());
  if (!gcab_cabinet_write_simple(context.cabinet.get(), stream.get(), nullptr, nullptr, nullptr,
                                 nullptr) ||
      !g_output_stream_close(stream.get(), nullptr, nullptr)) {
    return context.Fail(FCIERR_MCI_FAIL);
  }
  GMemoryOutputStream* memory = G_MEMORY_OUTPUT_STREAM(stream.get());
  auto* data = static_cast<uint8_t*>(g_memory_output_stream_get_data(memory));
  const size_t size = g_memory_output_stream_get_data_size(memory);
  // Supplies the block sizes for the status calls. Success also proves that a full header is
  // present, which StoreSetId needs.
  const auto blocks = cab::ListDataBlocks(data, size);
  if (!blocks) return context.Fail(FCIERR_MCI_FAIL);
  // The size limit is applied to the compressed result, so FCIAddFile can succeed for files that
  // make the flush fail here. A cabinet of exactly cb bytes passes.
  if (size > context.settings.cb) return context.Fail(FCIERR_CAB_FORMAT_LIMIT);
  // Changes the stream's own buffer in place; data stays valid because stream lives until the
  // function returns.
  cab::StoreSetId(data, context.settings.setID);

  for (const cab::DataBlock& block : *blocks) {
    if (status(statusFile, block.compressedSize, block.plainSize, context.pv) == -1) {
      return context.Fail(FCIERR_USER_ABORT);
    }
  }
  if (!WriteCabinetFile(context, data, size)) return FALSE;
  // Reached only after a complete write. The failing returns above skip it, so the list of placed
  // files is kept then.
  context.StartCabinet();
  return TRUE;
}

}  // namespace

HFCI FCICreate(ERF* error, PFNFCIFILEPLACED filePlaced, PFNFCIALLOC allocate, PFNFCIFREE release,
               PFNFCIOPEN open, PFNFCIREAD read, PFNFCIWRITE write, PFNFCICLOSE close,
               PFNFCISEEK /*seek*/, PFNFCIDELETE deleteFile, PFNFCIGETTEMPFILE /*getTempFile*/,
               CCAB* settings, void* pv) {
  // Reserve areas are refused up front, as ListDataBlocks cannot walk a cabinet that has them.
  if (settings == nullptr || settings->cbReserveCFHeader != 0 || settings->cbReserveCFFolder != 0 ||
      settings->cbReserveCFData != 0) {
    cab::ReportError(error, FCIERR_CAB_FORMAT_LIMIT);
    return nullptr;
  }
  // The context lives in memory from the caller's allocator, so it must end through FCIDestroy and
  // not through delete.
  HFCI context = cab::NewInCallerMemory<FciContext>(allocate, release, error, filePlaced, open,
                                                    read, write, close, deleteFile, *settings, pv);
  if (context == nullptr) cab::ReportError(error, FCIERR_ALLOC_FAIL);
  return context;
}

BOOL FCIAddFile(HFCI context, const char* sourcePath, const char* nameInCabinet, BOOL execute,
                PFNFCIGETNEXTCABINET /*getNextCabinet*/, PFNFCISTATUS /*status*/,
                PFNFCIGETOPENINFO getOpenInfo, TCOMP compression) {
  // The error record is reached through the context, so a null context can only be answered with
  // FALSE.
  if (context == nullptr) return FALSE;
  if (compression != tcompTYPE_MSZIP) return context->Fail(FCIERR_BAD_COMPR_TYPE);
  // Running out of memory becomes an error code here, so that no bad_alloc travels into the
  // caller.
  try {
    return AddFile(*context, sourcePath, nameInCabinet, execute, getOpenInfo);
  } catch (const std::bad_alloc&) {
    return context->Fail(FCIERR_ALLOC_FAIL);
  }
}

BOOL FCIFlushCabinet(HFCI context, BOOL /*getNextCabinet*/,
                     PFNFCIGETNEXTCABINET /*getNextCabinetCallback*/, PFNFCISTATUS status) {
  if (context == nullptr) return FALSE;
  try {
    return FlushCabinet(*context, status);
  } catch (const std::bad_alloc&) {
    return context->Fail(FCIERR_ALLOC_FAIL);
  }
}

// Files added since the last successful flush are dropped without being written.
BOOL FCIDestroy(HFCI context) {
  if (context == nullptr) return FALSE;
  cab::DeleteInCallerMemory(context);
  return TRUE;
}

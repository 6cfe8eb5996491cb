// Extracting cabinets: the cabinet is read through the caller's file calls, its layout
// checked, and handed to libgcab, which decompresses into memory one entry at a time;
// each entry is offered to the caller's notification, written through its write call,
// and dropped before the next entry is decompressed.

#include <fcntl.h>

#include <algorithm>
#include <string>

#include "cabinet_format.h"
#include "cabinet_internal.h"
#include "winplat/cabinet.h"

namespace cab = winplat::cabinet;

// The caller's callbacks.
struct FdiContext {
  FdiContext(PFNFREE releaseMemory, PFNOPEN openCallback, PFNREAD readCallback,
             PFNWRITE writeCallback, PFNCLOSE closeCallback, ERF* errorRecord)
      : release(releaseMemory),
        open(openCallback),
        read(readCallback),
        write(writeCallback),
        close(closeCallback),
        error(errorRecord) {}

  BOOL Fail(int code) const { return cab::ReportError(error, code); }

  PFNFREE release;
  PFNOPEN open;
  PFNREAD read;
  PFNWRITE write;
  PFNCLOSE close;
  ERF* error;
};

namespace {

// One FDICopy run: the accepted entry that libgcab is decompressing, and the first
// failure. libgcab calls OnEntry before it decompresses each entry, so the entry before
// it is complete by then.
class Extraction {
 public:
  Extraction(FdiContext& context, PFNFDINOTIFY notify, void* pv)
      : context_(context), notify_(notify), pv_(pv) {}
  Extraction(const Extraction&) = delete;
  Extraction& operator=(const Extraction&) = delete;
  ~Extraction() { AbandonPending(); }

  // libgcab's per-entry callback: writes out the previous entry, then offers this one.
  static gboolean OnEntry(GCabFile* entry, gpointer self) {
    auto& run = *static_cast<Extraction*>(self);
    run.CompletePending();
    return run.failure_ == FDIERROR_NONE && run.Offer(entry);
  }

  // Ends the run once libgcab is done; decompressed tells whether it read every entry.
  // Returns FDIERROR_NONE or the first failure.
  int Finish(bool decompressed) {
    if (!decompressed) {
      AbandonPending();
      if (failure_ == FDIERROR_NONE) failure_ = FDIERROR_CORRUPT_CABINET;
    }
    CompletePending();
    return failure_;
  }

 private:
  FDINOTIFICATION Describe(GCabFile* entry) const {
    FDINOTIFICATION notification{};
    notification.psz1 = pendingName_.c_str();
    notification.pv = pv_;
    cab::DosFromEntry(entry, &notification.date, &notification.time);
    notification.attribs = static_cast<USHORT>(gcab_file_get_attributes(entry));
    return notification;
  }

  bool Offer(GCabFile* entry) {
    pendingName_ = gcab_file_get_name(entry);
    std::replace(pendingName_.begin(), pendingName_.end(), '\\', '/');
    FDINOTIFICATION notification = Describe(entry);
    notification.cb = static_cast<LONG>(gcab_file_get_size(entry));
    const INT_PTR handle = notify_(fdintCOPY_FILE, &notification);
    if (handle == -1) failure_ = FDIERROR_USER_ABORT;
    if (handle == -1 || handle == 0) return false;
    pending_ = entry;
    pendingHandle_ = handle;
    return true;
  }

  void CompletePending() {
    if (pending_ == nullptr) return;
    GCabFile* entry = pending_;
    GBytes* content = gcab_file_get_bytes(entry);
    if (content == nullptr) {
      AbandonPending();
      failure_ = FDIERROR_CORRUPT_CABINET;
      return;
    }
    gsize size = 0;
    const auto* data = static_cast<const uint8_t*>(g_bytes_get_data(content, &size));
    const bool written = cab::WriteAll(
        [this](const uint8_t* chunk, UINT chunkSize) {
          return context_.write(pendingHandle_, chunk, chunkSize);
        },
        data, size);
    const cab::BytesPtr empty(g_bytes_new(nullptr, 0));
    gcab_file_set_bytes(entry, empty.get());
    if (!written) {
      AbandonPending();
      failure_ = FDIERROR_TARGET_FILE;
      return;
    }
    pending_ = nullptr;
    FDINOTIFICATION notification = Describe(entry);
    notification.hf = pendingHandle_;
    notification.cb = (notification.attribs & cab::kRunAfterExtract) != 0 ? 1 : 0;
    if (notify_(fdintCLOSE_FILE_INFO, &notification) == FALSE) failure_ = FDIERROR_USER_ABORT;
  }

  // Closes the handle of an entry that will not be completed.
  void AbandonPending() {
    if (pending_ == nullptr) return;
    context_.close(pendingHandle_);
    pending_ = nullptr;
  }

  FdiContext& context_;
  PFNFDINOTIFY notify_;
  void* pv_;
  GCabFile* pending_ = nullptr;  // accepted entry awaiting its bytes, held by the cabinet
  INT_PTR pendingHandle_ = 0;
  std::string pendingName_;
  int failure_ = FDIERROR_NONE;
};

// Reads the whole cabinet file through the caller's file calls.
cab::BytesPtr ReadCabinet(const FdiContext& context, const std::string& path, int* failure) {
  const INT_PTR file = context.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (file == -1) {
    *failure = FDIERROR_CABINET_NOT_FOUND;
    return nullptr;
  }
  cab::BytesPtr image =
      cab::ReadToEnd([&](void* buffer, UINT size) { return context.read(file, buffer, size); });
  context.close(file);
  if (!image) *failure = FDIERROR_CORRUPT_CABINET;
  return image;
}

// The header check that FDIIsCabinet and FDICopy share.
int CheckHeader(const uint8_t* data, size_t size) {
  const auto header = cab::ParseHeader(data, size);
  if (!header) return FDIERROR_NOT_A_CABINET;
  if (!cab::IsSupportedVersion(*header)) return FDIERROR_UNKNOWN_CABINET_VERSION;
  return FDIERROR_NONE;
}

BOOL Copy(FdiContext& context, const std::string& path, PFNFDINOTIFY notify, void* pv) {
  int failure = FDIERROR_NONE;
  const cab::BytesPtr image = ReadCabinet(context, path, &failure);
  if (!image) return context.Fail(failure);
  gsize size = 0;
  const auto* data = static_cast<const uint8_t*>(g_bytes_get_data(image.get(), &size));
  failure = CheckHeader(data, size);
  // libgcab never returns from some inconsistent layouts, so they stop here.
  if (failure == FDIERROR_NONE) failure = cab::CheckExtractable(data, size);
  if (failure != FDIERROR_NONE) return context.Fail(failure);

  const cab::GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(image.get()));
  const cab::GObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());
  if (!gcab_cabinet_load(cabinet.get(), stream.get(), nullptr, nullptr)) {
    return context.Fail(FDIERROR_CORRUPT_CABINET);
  }
  Extraction run(context, notify, pv);
  const bool decompressed =
      gcab_cabinet_extract_simple(cabinet.get(), nullptr, &Extraction::OnEntry, &run, nullptr,
                                  nullptr) != FALSE;
  failure = run.Finish(decompressed);
  return failure == FDIERROR_NONE ? TRUE : context.Fail(failure);
}

}  // namespace

HFDI FDICreate(PFNALLOC allocate, PFNFREE release, PFNOPEN open, PFNREAD read, PFNWRITE write,
               PFNCLOSE close, PFNSEEK /*seek*/, int /*cpuType*/, ERF* error) {
  HFDI context =
      cab::NewInCallerMemory<FdiContext>(allocate, release, open, read, write, close, error);
  if (context == nullptr) cab::ReportError(error, FDIERROR_ALLOC_FAIL);
  return context;
}

BOOL FDIIsCabinet(HFDI context, INT_PTR file, FDICABINETINFO* info) {
  if (context == nullptr || info == nullptr) return FALSE;
  uint8_t header[cab::kHeaderSize];
  size_t got = 0;
  while (got < sizeof header) {
    const UINT count = context->read(file, header + got, static_cast<UINT>(sizeof header - got));
    if (count == 0 || count > sizeof header - got) break;
    got += count;
  }
  const int failure = CheckHeader(header, got);
  if (failure != FDIERROR_NONE) return context->Fail(failure);
  const cab::HeaderFields fields = *cab::ParseHeader(header, got);
  info->cbCabinet = static_cast<LONG>(fields.cabinetSize);
  info->cFolders = fields.folderCount;
  info->cFiles = fields.fileCount;
  info->setID = fields.setId;
  info->iCabinet = fields.cabinetIndex;
  info->fReserve = (fields.flags & cab::kFlagReservePresent) != 0;
  info->hasprev = (fields.flags & cab::kFlagPreviousCabinet) != 0;
  info->hasnext = (fields.flags & cab::kFlagNextCabinet) != 0;
  return TRUE;
}

BOOL FDICopy(HFDI context, const char* name, const char* folder, int /*flags*/, PFNFDINOTIFY notify,
             PFNFDIDECRYPT /*decrypt*/, void* pv) {
  if (context == nullptr || name == nullptr || notify == nullptr) return FALSE;
  try {
    return Copy(*context, std::string(folder != nullptr ? folder : "") + name, notify, pv);
  } catch (const std::bad_alloc&) {
    return context->Fail(FDIERROR_ALLOC_FAIL);
  }
}

BOOL FDIDestroy(HFDI context) {
  if (context == nullptr) return FALSE;
  cab::DeleteInCallerMemory(context);
  return TRUE;
}

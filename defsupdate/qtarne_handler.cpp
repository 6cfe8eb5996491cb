#include "defsupdate/qtarne_handler.h"

#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "defsupdate/del_zip_src_file_cb.h"
#include "defsupdate/delete_file_with_retry.h"
#include "defsupdate/perf_timer_helper.h"
#include "defsupdate/zip/file_walk.h"
#include "defsupdate/zip/safe_folder.h"
#include "defsupdate/zip/zip_reader.h"
#include "defsupdate/zip/zip_writer.h"
#include "frame/trace.h"
#include "winplat/files.h"
#include "winplat/text.h"

VN_TRACE_UNIT(0xF540BC8A, 0x5BE1, 0x466B, 0xAF, 0x68, 0xF3, 0xF8, 0x0C, 0xFB, 0x93, 0xFF)

namespace {

constexpr char16_t kWebProtectionKey[] = u"Dynamic\\QTA\\Settings\\WebProtection";
constexpr char16_t kDefsZipInProgress[] = u"DefsZipInProgress";
constexpr char16_t kFullUpdateRequested[] = u"FullUpdateRequested";
constexpr char16_t kArchiveName[] = u"QtaDefs.qtz";
// Rule files go in at the fastest level, settings data files at zlib's default.
constexpr uint32_t kXmlLevel = 1;
constexpr uint32_t kVnsLevel = 6;

// Traces the elapsed time of a successful archive operation.
void TraceElapsed(const CPerfTimerHelper& timer) {
  char milliseconds[32];
  std::snprintf(milliseconds, sizeof(milliseconds), "%.3f", timer.ElapsedMs());
  VN_TRACE_INFO(10, milliseconds);
}

}  // namespace

bool CQTARNEHandler::Create(CRefPtr<CQTARNEHandler>& handler) {
  CQTARNEHandler* made = new (std::nothrow) CQTARNEHandler;
  handler.Assign(made);
  return made != nullptr;
}

CQTARNEHandler::CQTARNEHandler() {
  VNRESULT loaded = callbackLoader_.IsLoaded() ? VN_OK : callbackLoader_.Load();
  if (loaded >= 0) loaded = callbackLoader_.CreateObject(innerCallback_.Receive());
  if (loaded < 0) VN_TRACE_ERROR(11, loaded);
  if (!vnLib::ExpandPathMacros(u"%WEBPROTECTIONDEFS%", archiveFolder_)) {
    VN_TRACE_ERROR(12);
    return;
  }
  archivePath_ = archiveFolder_;
  if (!vnLib::AppendPathPart(archivePath_, kArchiveName)) VN_TRACE_ERROR(13);
}

CQTARNEHandler::~CQTARNEHandler() = default;

VNRESULT CQTARNEHandler::QueryInterface(const _TALGUID* iid, void** out) {
  if (out == nullptr) return VN_E_INVALIDARG;
  *out = nullptr;
  if (iid == nullptr) return VN_E_INVALIDARG;
  if (IsEqualTALGUID(*iid, IID_TalBase) || IsEqualTALGUID(*iid, rne::IID_Callback)) {
    *out = static_cast<rne::ICallback*>(this);
  } else if (IsEqualTALGUID(*iid, QTARNE::IID_DefinitionsUpdate)) {
    *out = static_cast<QTARNE::IDefinitionsUpdate*>(this);
  } else {
    return VN_E_NOINTERFACE;
  }
  AddRef();
  return VN_OK;
}

HRESULT CQTARNEHandler::Cancel() {
  deleteExtracted_ = true;
  if (!innerCallback_) return S_OK;
  const HRESULT cancelled = innerCallback_->Cancel();
  if (cancelled < 0) VN_TRACE_ERROR(14, cancelled);
  return cancelled;
}

HRESULT CQTARNEHandler::CheckDefsArchive() {
  if (GetFileAttributesW(archivePath_.c_str()) == INVALID_FILE_ATTRIBUTES) {
    VN_TRACE_WARNING(15, archivePath_);
    return STG_E_FILENOTFOUND;
  }
  bool inProgress = false;
  if (GetDefsZipInProgress(&inProgress) < 0) {
    VN_TRACE_ERROR(16);
    return E_UNEXPECTED;
  }
  if (inProgress) {
    VN_TRACE_WARNING(17);
    return E_FAIL;
  }
  std::string error;
  if (!zipkit::ZipReader::Open(winplat::WideToUtf8(archivePath_), &error)) {
    VN_TRACE_WARNING(18, archivePath_, error);
    return STG_E_DOCFILECORRUPT;
  }
  return S_OK;
}

HRESULT CQTARNEHandler::UnpackDefs() {
  HRESULT result = SetDefsZipInProgress(true);
  if (result >= 0) result = ZipDefs(ZipMode::kUnpack);
  if (result >= 0) result = SetDefsZipInProgress(false);
  return result;
}

HRESULT CQTARNEHandler::PackDefs() {
  HRESULT result = SetDefsZipInProgress(true);
  if (result >= 0) result = ZipDefs(ZipMode::kPack);
  if (result >= 0) result = SetDefsZipInProgress(false);
  return result;
}

HRESULT CQTARNEHandler::ZipDefs(ZipMode mode) {
  const CPerfTimerHelper timer;
  const HRESULT result = mode == ZipMode::kUnpack ? Unpack() : Pack();
  if (result >= 0) TraceElapsed(timer);
  return result;
}

HRESULT CQTARNEHandler::Unpack() {
  std::string error;
  const std::unique_ptr<zipkit::ZipReader> archive =
      zipkit::ZipReader::Open(winplat::WideToUtf8(archivePath_), &error);
  if (!archive) {
    VN_TRACE_ERROR(19, archivePath_, error);
    errorCode_ = kUnpackNotOpened;
    DeleteFileWithRetry(archivePath_.c_str());
    return E_UNEXPECTED;
  }
  std::optional<zipkit::SafeFolder> folder =
      zipkit::SafeFolder::Open(winplat::WideToUtf8(archiveFolder_));
  if (!folder) {
    VN_TRACE_ERROR(20, archiveFolder_);
    errorCode_ = kUnpackFailed;
    return E_UNEXPECTED;
  }
  uint32_t extracted = 0;
  for (uint16_t index = 0; index < archive->EntryCount(); ++index) {
    std::string detail;
    switch (archive->Extract(index, *folder, &detail)) {
      case zipkit::ZipReader::Extracted::kWritten: {
        const std::u16string name = winplat::Utf8ToWide(archive->EntryName(index));
        ++extracted;
        extractedNames_.push_back(name);
        VN_TRACE_INFO(21, name);
        break;
      }
      case zipkit::ZipReader::Extracted::kRefused:
        VN_TRACE_WARNING(22, index, detail);
        break;
      case zipkit::ZipReader::Extracted::kFailed:
        // A legitimate entry that cannot be written whole: the archive stays, so the
        // definitions are not compiled from a partial folder.
        VN_TRACE_ERROR(23, index, detail);
        errorCode_ = kUnpackFailed;
        return E_UNEXPECTED;
    }
  }
  if (deleteExtracted_) {
    for (const std::u16string& name : extractedNames_) {
      std::u16string path = archiveFolder_;
      if (!vnLib::AppendPathPart(path, name.c_str())) {
        VN_TRACE_ERROR(24, name);
        continue;
      }
      DeleteFileWithRetry(path.c_str());
    }
  } else {
    DeleteFileWithRetry(archivePath_.c_str());
  }
  VN_TRACE_INFO(25, extracted);
  return S_OK;
}

HRESULT CQTARNEHandler::Pack() {
  CDelZipSrcFileCB deleter;
  HRESULT result = PackFiles(".xml", kXmlLevel, kPackXmlFailed, deleter);
  if (result >= 0) result = PackFiles(".vns", kVnsLevel, kPackVnsFailed, deleter);
  if (result >= 0) VN_TRACE_INFO(26, archivePath_, deleter.HandledFiles());
  return result;
}

HRESULT CQTARNEHandler::PackFiles(const char* extension, uint32_t level, uint32_t failure,
                                  CDelZipSrcFileCB& deleter) {
  const std::vector<zipkit::FoundFile> files =
      zipkit::FindFilesWithExtension(winplat::WideToUtf8(archiveFolder_), extension);
  std::string error;
  bool created = false;
  std::unique_ptr<zipkit::ZipWriter> archive =
      zipkit::ZipWriter::Open(winplat::WideToUtf8(archivePath_), &created, &error);
  if (!archive) {
    VN_TRACE_ERROR(27, archivePath_, error);
    errorCode_ = kPackNotOpened;
    return E_UNEXPECTED;
  }
  if (created) VN_TRACE_WARNING(28, archivePath_);
  for (const zipkit::FoundFile& file : files) {
    if (!archive->Add(file.relativeName, file.path, level, &error)) {
      VN_TRACE_ERROR(29, file.path, error);
      errorCode_ = failure;
      return E_UNEXPECTED;
    }
  }
  // The sources go only once the archive holding them is written.
  if (!archive->Commit(&error)) {
    VN_TRACE_ERROR(30, archivePath_, error);
    errorCode_ = failure;
    return E_UNEXPECTED;
  }
  for (const zipkit::FoundFile& file : files) {
    deleter.CallbackEnd(winplat::Utf8ToWide(file.path).c_str());
  }
  return S_OK;
}

HRESULT CQTARNEHandler::SetDefsZipInProgress(bool value) {
  return PutFlag(kDefsZipInProgress, value);
}

HRESULT CQTARNEHandler::SetFullUpdateRequested(bool value) {
  return PutFlag(kFullUpdateRequested, value);
}

HRESULT CQTARNEHandler::GetDefsZipInProgress(bool* value) {
  return GetFlag(kDefsZipInProgress, value);
}

HRESULT CQTARNEHandler::GetFullUpdateRequested(bool* value) {
  return GetFlag(kFullUpdateRequested, value);
}

bool CQTARNEHandler::HaveSettingsManager() {
  if (settingsManager_) return true;
  const VNRESULT created = settingsManagerHelper_.Create(settingsManager_.Receive());
  if (created < 0 || !settingsManager_) {
    VN_TRACE_ERROR(31, created);
    return false;
  }
  return true;
}

HRESULT CQTARNEHandler::PutFlag(const char16_t* name, bool value) {
  if (!HaveSettingsManager()) return E_FAIL;
  CRefPtr<vnSettings::ISettings> settings;
  if (settingsManager_->GetSettings(kWebProtectionKey, settings.Receive()) < 0 || !settings) {
    VN_TRACE_ERROR(32, name);
    return E_UNEXPECTED;
  }
  if (settings->PutDword(name, value ? 1 : 0) < 0 ||
      settingsManager_->PutSettings(settings.Get()) < 0) {
    VN_TRACE_ERROR(33, name, value);
    return E_UNEXPECTED;
  }
  return S_OK;
}

HRESULT CQTARNEHandler::GetFlag(const char16_t* name, bool* value) {
  if (!HaveSettingsManager()) return E_FAIL;
  CRefPtr<vnSettings::ISettings> settings;
  if (settingsManager_->GetSettings(kWebProtectionKey, settings.Receive()) < 0 || !settings) {
    VN_TRACE_ERROR(34, name);
    return E_UNEXPECTED;
  }
  uint32_t stored = 1;
  const VNRESULT read = settings->GetDword(name, &stored);
  if (read == VN_E_SETTINGS_NOT_FOUND) {
    *value = false;
  } else if (read < 0) {
    VN_TRACE_ERROR(35, name, read);
    return E_UNEXPECTED;
  } else {
    *value = stored != 0;
  }
  return S_OK;
}

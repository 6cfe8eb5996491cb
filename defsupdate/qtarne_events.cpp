// The update engine's side of CQTARNEHandler: the events it handles around the engine's
// own callback, the error record it attaches to an event, and the definitions-update
// request through the job manager.
#include <atomic>
#include <string>

#include "defsupdate/current_defs.h"
#include "defsupdate/def_utils_helper.h"
#include "defsupdate/delete_file_with_retry.h"
#include "defsupdate/qtarne_handler.h"
#include "defsupdate/update_log_record.h"
#include "frame/trace.h"
#include "frame/vn_result.h"

VN_TRACE_UNIT(0x73992A0E, 0x3E05, 0x4ABF, 0xBE, 0x73, 0x9A, 0xAF, 0x6F, 0xF1, 0x98, 0xDE)

namespace {

// Event types the handler works around.
constexpr uint32_t kEventComponentSync = 10;
constexpr uint32_t kEventItemStatus = 11;
constexpr uint32_t kEventUpdate = 12;
constexpr uint32_t kEventFullUpdateDone = 14;
constexpr uint32_t kEventPostSession = 15;

// Event properties.
constexpr uint32_t kPropertyComponents = 124;
constexpr uint32_t kPropertyItemStatus = 125;
constexpr uint32_t kPropertyStatusId = 126;
constexpr uint32_t kPropertyTexts = 128;
constexpr uint32_t kPropertyErrorRecord = 901;

// Kinds of the error record.
constexpr uint32_t kRecordNoKind = 0;
constexpr uint32_t kRecordFailure = 4;
constexpr uint32_t kRecordUnusableArchive = 7;

constexpr uint32_t kTextChars = 260;
constexpr uint32_t kItemReportCode = 500;
constexpr char16_t kComponentName[] = u"WebProtectionDefs";
constexpr char16_t kRecordSource[] = u"QTA RNEHandler";

// {897F49A5-B0B3-4A28-95DA-B4472A0ACD5A}, the definitions-update job.
constexpr _TALGUID kDefinitionsJobId = {
    0x897F49A5, 0xB0B3, 0x4A28, {0x95, 0xDA, 0xB4, 0x47, 0x2A, 0x0A, 0xCD, 0x5A}};

// An event 14 was seen since the last update-log record; shared by every handler.
std::atomic<bool> logDue{false};

// Stores a new string object of `text` as element `index` of `array`.
bool SetStringObject(IValueArray* array, uint32_t index, const char16_t* text) {
  CRefPtr<vnLib::IStringObject> string;
  *string.Receive() = vnLib::CreateStringObject(text);
  return string && array->SetObject(index, string.Get());
}

}  // namespace

HRESULT CQTARNEHandler::OnEvent(uint32_t type, IValueArray* event) {
  if (!innerCallback_) {
    VN_TRACE_ERROR(10, type);
    errorCode_ = kNoEngineCallback;
    WriteErrorRecord(event, kRecordFailure, S_OK, true);
    return E_UNEXPECTED;
  }
  const HRESULT read = ReadEventProperties(type, event);
  if (read < 0) {
    errorCode_ = kPropertiesNotRead;
    WriteErrorRecord(event, kRecordFailure, read, true);
    return read;
  }
  switch (type) {
    case kEventComponentSync:
      if (const HRESULT prepared = PrepareComponentSync(event); prepared < 0) return prepared;
      break;
    case kEventUpdate:
      if (const HRESULT prepared = PrepareUpdate(event); prepared != S_OK) return prepared;
      break;
    case kEventItemStatus:
    case kEventFullUpdateDone:
    case kEventPostSession:
      break;
    default:
      VN_TRACE_WARNING(11, type);
      return S_OK;
  }
  const HRESULT passed = innerCallback_->OnEvent(type, event);
  if (passed < 0) {
    VN_TRACE_ERROR(12, type, passed);
    return passed;
  }
  if (type == kEventFullUpdateDone) {
    if (fullUpdateRequested_) defsUnpacked_ = true;
    logDue = true;
  }
  if ((type == kEventComponentSync || type == kEventPostSession) && defsUnpacked_) {
    return Repack(type, event);
  }
  VN_TRACE_INFO(13, type);
  return S_OK;
}

HRESULT CQTARNEHandler::PrepareComponentSync(IValueArray* event) {
  if (defsUnpacked_) {
    VN_TRACE_INFO(14);
    return S_OK;
  }
  const HRESULT checked = CheckDefsArchive();
  const HRESULT unpacked = checked < 0 ? checked : UnpackDefs();
  if (unpacked >= 0) {
    defsUnpacked_ = true;
    return S_OK;
  }
  // An archive that cannot be used goes, and the engine is asked for all definitions.
  if (!DeleteFileWithRetry(archivePath_.c_str())) {
    VN_TRACE_ERROR(15, unpacked);
    errorCode_ = checked < 0 ? kCheckFailedNotDeleted : kUnpackFailedNotDeleted;
    WriteErrorRecord(event, kRecordFailure, unpacked, true);
    return E_UNEXPECTED;
  }
  HRESULT requested = AddComponentName(event);
  if (requested < 0) {
    VN_TRACE_ERROR(16, requested);
  } else {
    requested = SetFullUpdateRequested(true);
    if (requested >= 0) return S_OK;
    errorCode_ = kFullUpdateNotSet;
  }
  WriteErrorRecord(event, kRecordFailure, requested, true);
  return E_UNEXPECTED;
}

HRESULT CQTARNEHandler::PrepareUpdate(IValueArray* event) {
  if (defsUnpacked_) return S_OK;
  const HRESULT read = GetFullUpdateRequested(&fullUpdateRequested_);
  if (read < 0) {
    errorCode_ = kFullUpdateNotRead;
    WriteErrorRecord(event, kRecordFailure, read, true);
    return read;
  }
  if (fullUpdateRequested_) return S_OK;
  const HRESULT checked = CheckDefsArchive();
  const HRESULT unpacked = checked < 0 ? checked : UnpackDefs();
  if (unpacked >= 0) {
    defsUnpacked_ = true;
    return S_OK;
  }
  const HRESULT flagged = FlagItems(event);
  if (flagged < 0) {
    VN_TRACE_ERROR(17, flagged);
    WriteErrorRecord(event, kRecordFailure, flagged, true);
    return flagged;
  }
  // The event is not passed on: the engine learns of the unusable archive from the items.
  WriteErrorRecord(event, kRecordUnusableArchive, unpacked, true);
  return S_FALSE;
}

HRESULT CQTARNEHandler::Repack(uint32_t type, IValueArray* event) {
  if (type == kEventPostSession) innerCallback_.Release();
  CDefUtilsHelper defUtils;
  const HRESULT initialised = defUtils.Init();
  if (initialised < 0) {
    VN_TRACE_ERROR(18, initialised);
    errorCode_ = kDefUtilsNotInitialised;
    WriteErrorRecord(event, kRecordFailure, initialised, true);
    return initialised;
  }
  if (!defUtils.DefUtils()->SetDoAuthenticationCheck(true)) {
    defUtils.LogError(u"DefUtils->SetDoAuthenticationCheck failed.  Continuing.");
    errorCode_ = kAuthenticationCheckNotSet;
    WriteErrorRecord(event, kRecordNoKind, E_UNEXPECTED, false);
  }
  bool selected = false;
  if (!defUtils.DefUtils()->UseNewestDefs(&selected)) {
    defUtils.LogError(u"DefUtils->UseNewestDefs failed.");
    errorCode_ = kNewestDefsNotSelected;
    WriteErrorRecord(event, kRecordFailure, E_FAIL, true);
    return E_FAIL;
  }
  std::u16string version;
  ReadDefsVersion(defUtils.DefUtils(), version);
  const HRESULT cleared = SetFullUpdateRequested(false);
  if (cleared < 0) {
    errorCode_ = kFullUpdateNotCleared;
    WriteErrorRecord(event, kRecordFailure, cleared, true);
    return E_UNEXPECTED;
  }
  const HRESULT packed = PackDefs();
  if (packed < 0) {
    VN_TRACE_ERROR(19, type == kEventPostSession ? u"rne::EventPostSession"
                                                 : u"rne::EventComponentSync",
                   packed);
    WriteErrorRecord(event, kRecordUnusableArchive, packed, true);
    return packed;
  }
  defsUnpacked_ = false;
  if (logDue && !version.empty()) {
    WriteUpdateLogRecord(kLogFromUpdateEngine, version.c_str());
    logDue = false;
  }
  return S_OK;
}

HRESULT CQTARNEHandler::ReadEventProperties(uint32_t type, IValueArray* event) {
  HRESULT result = S_OK;
  if (eventText2_.empty() && eventText3_.empty()) {
    CRefPtr<IValueArray> texts;
    char16_t text[kTextChars] = {};
    if (!GetEventArray(event, kPropertyTexts, texts) || !texts->GetString(2, text, kTextChars)) {
      VN_TRACE_ERROR(20);
      result = E_UNEXPECTED;
    } else {
      text[kTextChars - 1] = u'\0';
      eventText2_ = text;
      if (!texts->GetString(3, text, kTextChars)) {
        VN_TRACE_ERROR(21);
        result = E_UNEXPECTED;
      } else {
        text[kTextChars - 1] = u'\0';
        eventText3_ = text;
      }
    }
  }
  if (!statusObject_ && type == kEventItemStatus) {
    if (!GetEventStatusObject(event)) {
      VN_TRACE_ERROR(22);
      result = E_UNEXPECTED;
    }
    int32_t statusId = 0;
    if (event == nullptr || !event->GetNumber(kPropertyStatusId, &statusId)) {
      VN_TRACE_ERROR(23);
      result = E_UNEXPECTED;
    } else {
      statusId_ = static_cast<uint32_t>(statusId);
    }
  }
  return result;
}

bool CQTARNEHandler::GetEventArray(IValueArray* event, uint32_t index,
                                   CRefPtr<IValueArray>& array) {
  CRefPtr<ITalBase> element;
  if (event == nullptr || !event->GetObject(index, element.Receive()) || !element) return false;
  return element->QueryInterface(&IID_ValueArray, array.ReceiveAny()) >= 0 && array;
}

bool CQTARNEHandler::GetEventStatusObject(IValueArray* event) {
  CRefPtr<ITalBase> element;
  if (event == nullptr || !event->GetObject(kPropertyItemStatus, element.Receive()) ||
      !element) {
    return false;
  }
  return element->QueryInterface(&rne::IID_ItemStatus, statusObject_.ReceiveAny()) >= 0 &&
         statusObject_;
}

HRESULT CQTARNEHandler::WriteErrorRecord(IValueArray* event, uint32_t kind, HRESULT failure,
                                         bool withItemReport) {
  if (event == nullptr) {
    VN_TRACE_ERROR(24);
    return E_INVALIDARG;
  }
  if (withItemReport) {
    const HRESULT reported = ReportItems();
    if (reported < 0) return reported;
  }
  CRefPtr<IValueArray> record;
  *record.Receive() = vnLib::CreateArrayObject();
  if (!record) return E_UNEXPECTED;
  HRESULT result = S_OK;
  const auto check = [&](bool stored, uint32_t element) {
    if (stored) return;
    VN_TRACE_ERROR(25, element);
    result = S_FALSE;
  };
  check(SetStringObject(record.Get(), 0, kComponentName), 0);
  check(SetStringObject(record.Get(), 1, kRecordSource), 1);
  if (kind != kRecordNoKind) check(record->SetDword(2, kind), 2);
  check(record->SetDword(4, errorCode_), 4);
  if (failure != S_OK) check(record->SetDword(5, static_cast<uint32_t>(failure)), 5);
  if (!event->SetObject(kPropertyErrorRecord, record.Get())) {
    VN_TRACE_ERROR(26);
    return E_FAIL;
  }
  return result;
}

HRESULT CQTARNEHandler::ReportItems() {
  if (!statusObject_) {
    VN_TRACE_ERROR(27);
    return E_UNEXPECTED;
  }
  if (eventText2_.empty()) {
    VN_TRACE_ERROR(28);
  } else if (const HRESULT reported =
                 statusObject_->ReportItem(statusId_, eventText2_.c_str(), kItemReportCode);
             reported < 0) {
    VN_TRACE_ERROR(29, reported);
  }
  if (eventText3_.empty()) {
    VN_TRACE_ERROR(30);
    return E_UNEXPECTED;
  }
  const HRESULT reported =
      statusObject_->ReportItem(statusId_, eventText3_.c_str(), kItemReportCode);
  VN_TRACE_INFO(31, reported);
  return reported;
}

HRESULT CQTARNEHandler::FlagItems(IValueArray* event) {
  if (event == nullptr) {
    errorCode_ = kFlagItemsNoEvent;
    return E_INVALIDARG;
  }
  if (!statusObject_) {
    errorCode_ = kFlagItemsNoStatus;
    return E_UNEXPECTED;
  }
  if (statusObject_->FlagItem(statusId_, eventText3_.c_str()) < 0) errorCode_ = kFlagText3Failed;
  const HRESULT flagged = statusObject_->FlagItem(statusId_, eventText2_.c_str());
  if (flagged < 0) errorCode_ = kFlagText2Failed;
  return flagged;
}

HRESULT CQTARNEHandler::AddComponentName(IValueArray* event) {
  if (event == nullptr) {
    errorCode_ = kComponentsNoEvent;
    return E_INVALIDARG;
  }
  CRefPtr<IValueArray> outer;
  if (!GetEventArray(event, kPropertyComponents, outer)) {
    *outer.Receive() = vnLib::CreateArrayObject();
  }
  if (!outer) {
    errorCode_ = kComponentsNoArray;
    return E_UNEXPECTED;
  }
  CRefPtr<IValueArray> inner;
  if (!GetEventArray(outer.Get(), 0, inner)) {
    *inner.Receive() = vnLib::CreateArrayObject();
  }
  if (!inner) {
    errorCode_ = kComponentNamesNoArray;
    return E_UNEXPECTED;
  }
  if (!SetStringObject(inner.Get(), inner->GetCount(), kComponentName)) {
    errorCode_ = kComponentNameNotAdded;
    return E_UNEXPECTED;
  }
  if (!outer->SetObject(0, inner.Get())) {
    errorCode_ = kComponentNamesNotStored;
    return E_UNEXPECTED;
  }
  if (!event->SetObject(kPropertyComponents, outer.Get())) {
    VN_TRACE_ERROR(32);
    errorCode_ = kComponentsNotStored;
  }
  return S_OK;
}

HRESULT CQTARNEHandler::RequestUpdate(uint32_t) {
  CRefPtr<vnJobMgr::IJobManager> manager;
  const VNRESULT created =
      jobManagerCreator_.CreateObject(CTalInterfaceManagedLoader::GetSharedLoader(),
                                      manager.Receive());
  if (created < 0 || !manager) {
    VN_TRACE_ERROR(33, created);
    return created < 0 ? HResultFromVnResult(created) : E_FAIL;
  }
  CRefPtr<vnJobMgr::IJob> job;
  const HRESULT found = manager->GetJob(&kDefinitionsJobId, job.Receive());
  if (found < 0) {
    VN_TRACE_ERROR(34, found);
    return found;
  }
  if (!job) return found;
  const HRESULT started = job->StartJob(0, 0, 0);
  if (started < 0) {
    VN_TRACE_ERROR(35, started);
  } else {
    VN_TRACE_INFO(36);
  }
  return started;
}

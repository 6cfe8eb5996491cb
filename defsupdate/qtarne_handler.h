// CQTARNEHandler is the update-engine handler of the definitions: it owns the
// definitions archive QtaDefs.qtz in the folder "%WEBPROTECTIONDEFS%" names (check,
// unpack into that folder, pack again) and the settings flags that mark the archive work,
// and it serves the update engine's callback (rne::ICallback) and the definitions-update
// request (QTARNE::IDefinitionsUpdate). Its construction loads the engine's own callback
// from DuRnCbk.dll. The handler has no lock: one thread uses it at a time.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "defsupdate/definitions_update.h"
#include "frame/interface_helpers.h"
#include "frame/managed_helpers.h"
#include "frame/object_base.h"
#include "frame/ref_ptr.h"
#include "frame/settings_manager_helper.h"
#include "frame/trusted_cache_loader.h"
#include "rne/ICallback.h"
#include "rne/IItemStatus.h"
#include "vnJobMgr/IJobManager.h"
#include "vnLib/Paths.h"
#include "vnLib/Values.h"
#include "vnSettings/ISettingsManager.h"
#include "winplat/types.h"

inline constexpr char16_t kDuRnCbkDllName[] = u"DuRnCbk.dll";
inline constexpr char16_t kJobManagerDllName[] = u"vnJobMgr.dll";

class CQTARNEHandler : public ITalBaseImpl<CTalThreadSafeRefCount>,
                       public rne::ICallback,
                       public QTARNE::IDefinitionsUpdate {
 public:
  // Codes of the last failure, kept in ErrorCode() and carried by the error record.
  enum ErrorCode : uint32_t {
    kNoEngineCallback = 2000,
    kFlagItemsNoEvent = 2006,
    kFlagItemsNoStatus = 2007,
    kFlagText3Failed = 2009,
    kFlagText2Failed = 2010,
    kUnpackFailedNotDeleted = 2011,
    kCheckFailedNotDeleted = 2012,
    kComponentsNoEvent = 2013,
    kComponentsNoArray = 2014,
    kComponentNamesNoArray = 2015,
    kComponentNameNotAdded = 2016,
    kComponentNamesNotStored = 2017,
    kComponentsNotStored = 2018,
    kDefUtilsNotInitialised = 2019,
    kNewestDefsNotSelected = 2020,
    kUnpackNotOpened = 2022,
    kUnpackFailed = 2023,
    kPackNotOpened = 2024,
    kPackXmlFailed = 2025,
    kPackVnsFailed = 2026,
    kPackFailed = 2027,
    kPropertiesNotRead = 2028,
    kFullUpdateNotRead = 2029,
    kFullUpdateNotSet = 2030,
    kFullUpdateNotCleared = 2031,
    kAuthenticationCheckNotSet = 2032,
  };

  // A new handler with one reference for the caller; false when there is no memory.
  static bool Create(CRefPtr<CQTARNEHandler>& handler);

  // The nil ID and IID_Callback give the rne::ICallback part, IID_DefinitionsUpdate the
  // QTARNE::IDefinitionsUpdate part.
  VNRESULT QueryInterface(const _TALGUID* iid, void** out) override;
  int32_t AddRef() override { return AddRefObject(); }
  int32_t Release() override { return ReleaseObject(); }

  // rne::ICallback. Keeps the archive consistent around the engine's work on events 10,
  // 12 (unpack before passing the event on) and 10, 15 (pack again after it), asks for a
  // full update when the archive cannot be used, and attaches an error record (property
  // 901) to the event on failure; events 11, 14 and 15 are passed on, others are not.
  HRESULT OnEvent(uint32_t type, IValueArray* event) override;
  // Later unpacks keep the archive and delete what they extracted instead; passed on to
  // the engine's callback when there is one.
  HRESULT Cancel() override;
  // QTARNE::IDefinitionsUpdate: starts the definitions-update job through the job
  // manager of vnJobMgr.dll. The start's result; the manager's failure as an HRESULT.
  HRESULT RequestUpdate(uint32_t reserved) override;

  // S_OK when the archive exists, no archive work is marked in progress, and it opens as
  // a ZIP archive: else STG_E_FILENOTFOUND, E_UNEXPECTED (flag unreadable), E_FAIL (flag
  // set) or STG_E_DOCFILECORRUPT.
  HRESULT CheckDefsArchive();
  // Extracts the archive into its folder, then deletes it. The in-progress flag is set
  // meanwhile and stays set when the unpack fails.
  HRESULT UnpackDefs();
  // Packs the folder's "*.xml" files, then its "*.vns" files (subfolders included) into
  // the archive, deleting each once the archive holding it is written. The in-progress
  // flag is set meanwhile and stays set when the pack fails.
  HRESULT PackDefs();

  // The settings flags "DefsZipInProgress" and "FullUpdateRequested": S_OK, E_FAIL without
  // a settings manager, E_UNEXPECTED when the key or value cannot be read or written. A
  // missing value reads as false.
  HRESULT SetDefsZipInProgress(bool value);
  HRESULT SetFullUpdateRequested(bool value);
  HRESULT GetDefsZipInProgress(bool* value);
  HRESULT GetFullUpdateRequested(bool* value);

  // The code of the last failure (0 before any).
  uint32_t ErrorCode() const { return errorCode_; }
  // The archive's path.
  const std::u16string& ArchivePath() const { return archivePath_; }

 protected:
  CQTARNEHandler();
  ~CQTARNEHandler() override;

 private:
  using CallbackLoader =
      CTalInterfaceDLLHelper<kDuRnCbkDllName, vnTal::CVNPathProvider,
                             vn::CTalInterfaceTrustedCacheLoader, rne::ICallback,
                             rne::OID_DURenovaCallback, rne::IID_Callback>;
  using JobManagerCreator =
      CTalInterfaceManagedDLLHelper<kJobManagerDllName, vnTal::CVNPathProvider,
                                    vn::CTalInterfaceTrustedCacheMgdLoader,
                                    vnJobMgr::IJobManager, vnJobMgr::IID_JobManager,
                                    vnJobMgr::IID_JobManager>;
  enum class ZipMode { kUnpack, kPack };

  // Event 10 before it is passed on: unpack, or delete an unusable archive and ask for a
  // full update. Event 12 before it is passed on: unpack unless a full update is asked
  // for; S_FALSE (not passed on) after flagging the items when the archive is unusable.
  HRESULT PrepareComponentSync(IValueArray* event);
  HRESULT PrepareUpdate(IValueArray* event);
  // Events 10 and 15 after they were passed on, while the folder is unpacked.
  HRESULT Repack(uint32_t type, IValueArray* event);
  // Reads the event texts (property 128) once, and on event 11 the item status
  // (properties 125 and 126) once.
  HRESULT ReadEventProperties(uint32_t type, IValueArray* event);
  // The array of element `index` of `array`; false when it holds none.
  static bool GetEventArray(IValueArray* array, uint32_t index, CRefPtr<IValueArray>& out);
  // The item status of property 125 into statusObject_.
  bool GetEventStatusObject(IValueArray* event);
  // Attaches the error record of `kind` (0: none), ErrorCode() and `failure` (S_OK: none)
  // to the event, after reporting the items when `withItemReport`.
  HRESULT WriteErrorRecord(IValueArray* event, uint32_t kind, HRESULT failure,
                           bool withItemReport);
  HRESULT ReportItems();
  HRESULT FlagItems(IValueArray* event);
  // Appends "WebProtectionDefs" to the component names of property 124.
  HRESULT AddComponentName(IValueArray* event);

  HRESULT ZipDefs(ZipMode mode);
  HRESULT Unpack();
  HRESULT Pack();
  // Packs the files with `extension` at `level`; `failure` is the code of a failed add.
  HRESULT PackFiles(const char* extension, uint32_t level, uint32_t failure,
                    class CDelZipSrcFileCB& deleter);
  HRESULT PutFlag(const char16_t* name, bool value);
  HRESULT GetFlag(const char16_t* name, bool* value);
  // The settings manager, made at the first flag operation; false without one.
  bool HaveSettingsManager();

  std::u16string eventText3_;
  std::u16string eventText2_;
  CRefPtr<rne::IItemStatus> statusObject_;
  uint32_t statusId_ = 0xFFFFFFFF;
  uint32_t errorCode_ = 0;
  std::u16string archiveFolder_;
  std::u16string archivePath_;
  bool defsUnpacked_ = false;
  bool fullUpdateRequested_ = false;
  std::list<std::u16string> extractedNames_;
  bool deleteExtracted_ = false;
  CallbackLoader callbackLoader_;
  CRefPtr<rne::ICallback> innerCallback_;
  vnSettings::CSettingsManagerHelper settingsManagerHelper_;
  CRefPtr<vnSettings::ISettingsManager> settingsManager_;
  JobManagerCreator jobManagerCreator_;
};

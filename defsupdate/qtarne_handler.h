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
#include "frame/object_base.h"
#include "frame/ref_ptr.h"
#include "frame/settings_manager_helper.h"
#include "frame/trusted_cache_loader.h"
#include "rne/ICallback.h"
#include "vnLib/Paths.h"
#include "vnSettings/ISettingsManager.h"
#include "winplat/types.h"

inline constexpr char16_t kDuRnCbkDllName[] = u"DuRnCbk.dll";

class CQTARNEHandler : public ITalBaseImpl<CTalThreadSafeRefCount>,
                       public rne::ICallback,
                       public QTARNE::IDefinitionsUpdate {
 public:
  // Codes of the last failure the archive operations leave in ErrorCode().
  enum ArchiveError : uint32_t {
    kUnpackNotOpened = 2022,
    kUnpackFailed = 2023,
    kPackNotOpened = 2024,
    kPackXmlFailed = 2025,
    kPackVnsFailed = 2026,
    kPackFailed = 2027,
  };

  // A new handler with one reference for the caller; false when there is no memory.
  static bool Create(CRefPtr<CQTARNEHandler>& handler);

  // The nil ID and IID_Callback give the rne::ICallback part, IID_DefinitionsUpdate the
  // QTARNE::IDefinitionsUpdate part.
  VNRESULT QueryInterface(const _TALGUID* iid, void** out) override;
  int32_t AddRef() override { return AddRefObject(); }
  int32_t Release() override { return ReleaseObject(); }

  // rne::ICallback. The event handling comes with the update engine; until then
  // E_NOTIMPL.
  HRESULT OnEvent(uint32_t type, IValueArray* event) override;
  // Later unpacks keep the archive and delete what they extracted instead; passed on to
  // the engine's callback when there is one.
  HRESULT Cancel() override;
  // QTARNE::IDefinitionsUpdate; E_NOTIMPL until the job manager is reached.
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
  enum class ZipMode { kUnpack, kPack };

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

  uint32_t errorCode_ = 0;
  std::u16string archiveFolder_;
  std::u16string archivePath_;
  std::list<std::u16string> extractedNames_;
  bool deleteExtracted_ = false;
  CallbackLoader callbackLoader_;
  CRefPtr<rne::ICallback> innerCallback_;
  vnSettings::CSettingsManagerHelper settingsManagerHelper_;
  CRefPtr<vnSettings::ISettingsManager> settingsManager_;
};

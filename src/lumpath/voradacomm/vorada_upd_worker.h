// CVoradaUpdWorker is the job worker that keeps the ratings service's configuration in
// the settings store up to date (object ID {1CA13F2A-0FE8-4C6D-98B6-F47952AA5348}). One
// run, when the ratings feature is on and a server is set: downloads and proves the
// versions file, keeps the listed files newer than the store's copies, downloads and
// proves each of them (the first failure ends the run and nothing is written), and writes
// them into the settings store. The run reports the result of the downloads; the final
// state goes to the job held when the run ends. Threads as CJobWorker.
#pragma once

#include <cstdint>

#include "IJob.h"
#include "Include/qtSettingsHelper.h"
#include "defsupdate/job_worker.h"
#include "filetrust/trust_settings.h"
#include "frame/ref_ptr.h"
#include "voradacomm/lookup_interfaces.h"
#include "voradacomm/versions_file.h"
#include "winplat/types.h"

class CVoradaUpdWorker : public CJobWorker {
 public:
  CVoradaUpdWorker();
  ~CVoradaUpdWorker() override;

  HRESULT Create(vnJobMgr::IJob* job) override;
  // Reports state 4 with S_OK on the job held now (nothing without one); S_OK.
  HRESULT Complete(uint32_t value) override;
  HRESULT OnClientCommand(uint32_t command, uint32_t param1, uint32_t param2) override;

 protected:
  HRESULT DoWork() override;
  void ReportRunFinished(vnJobMgr::IJob* job, HRESULT result) override;

  // A new ratings-server client with one reference for the caller: S_OK, or
  // E_OUTOFMEMORY with *lookup null.
  virtual HRESULT CreateLookupService(ILookupService** lookup);
  // The trust settings the downloads are proved against: the build's.
  virtual const gfs::TrustSettings& TrustSettings();

 private:
  // The run's steps, from the settings access to writing the files.
  HRESULT Update();
  // The client of the server the settings name: the server text's failure (E_FAIL for
  // an empty text), the creation's or SetServer's failure.
  HRESULT OpenLookupService(CSettingsHelper& settings, CRefPtr<ILookupService>* lookup);
  // Downloads, proves and reads the versions file into *files.
  HRESULT ReadVersionsFile(ILookupService* lookup, lumpath::FileTable* files);
  // Downloads and proves every file of *files, in key order, into its content; the first
  // failure ends it.
  HRESULT DownloadChangedFiles(ILookupService* lookup, lumpath::FileTable* files);
};

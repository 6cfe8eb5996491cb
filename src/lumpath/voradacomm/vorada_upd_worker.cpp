#include "voradacomm/vorada_upd_worker.h"

#include <new>
#include <string>

#include "frame/trace.h"
#include "voradacomm/config_apply.h"
#include "voradacomm/config_settings.h"
#include "voradacomm/lookup_service.h"
#include "voradacomm/verified_download.h"

VN_TRACE_UNIT(0xFE8DB20F, 0x9612, 0x45B0, 0xB7, 0x29, 0xE6, 0x3F, 0x03, 0xE1, 0xF7, 0x84)

using lumpath::FileTable;

CVoradaUpdWorker::CVoradaUpdWorker() { VN_TRACE_INFO(10, u"CVoradaUpdWorker::CVoradaUpdWorker"); }

CVoradaUpdWorker::~CVoradaUpdWorker() {
  VN_TRACE_INFO(11, u"CVoradaUpdWorker::~CVoradaUpdWorker");
}

HRESULT CVoradaUpdWorker::Create(vnJobMgr::IJob* job) {
  VN_TRACE_INFO(12, u"CVoradaUpdWorker::Create");
  return CJobWorker::Create(job);
}

HRESULT CVoradaUpdWorker::Complete(uint32_t value) {
  VN_TRACE_INFO(13, value);
  ReportFinalStateOnHeldJob(S_OK);
  return S_OK;
}

HRESULT CVoradaUpdWorker::OnClientCommand(uint32_t, uint32_t, uint32_t) {
  VN_TRACE_INFO(14, u"CVoradaUpdWorker::OnClientCommand");
  return E_NOTIMPL;
}

void CVoradaUpdWorker::ReportRunFinished(vnJobMgr::IJob*, HRESULT result) {
  ReportFinalStateOnHeldJob(result);
}

HRESULT CVoradaUpdWorker::CreateLookupService(ILookupService** lookup) {
  return lumpath::CreateLookupService(lookup);
}

const gfs::TrustSettings& CVoradaUpdWorker::TrustSettings() {
  return gfs::builtinTrustSettings();
}

HRESULT CVoradaUpdWorker::DoWork() {
  VN_TRACE_INFO(15, u"CVoradaUpdWorker::Run");
  try {
    return Update();
  } catch (const std::bad_alloc&) {
    VN_TRACE_ERROR(16);
    return E_OUTOFMEMORY;
  }
}

HRESULT CVoradaUpdWorker::Update() {
  CSettingsHelper settings;
  HRESULT result = settings.Initialize();
  if (result < 0) {
    VN_TRACE_ERROR(17, result);
    return result;
  }
  uint32_t enabled = 0;
  result = settings.GetDword(lumpath::kRatingsFeatureKey, u"Enabled", &enabled);
  if (result < 0 || enabled == 0) {
    VN_TRACE_INFO(18, enabled, result);
    return result < 0 ? result : E_FAIL;
  }
  CRefPtr<ILookupService> lookup;
  result = OpenLookupService(settings, &lookup);
  if (result < 0) {
    VN_TRACE_ERROR(19, result);
    return result;
  }
  FileTable files;
  result = ReadVersionsFile(lookup.Get(), &files);
  if (result < 0 || files.empty()) {
    VN_TRACE_ERROR(20, result);
    return result < 0 ? result : E_FAIL;
  }
  bool configChanged = false;
  lumpath::FindChangedFiles(settings, &files, &configChanged);
  if (files.empty()) {
    VN_TRACE_INFO(21);
    return S_OK;
  }
  result = DownloadChangedFiles(lookup.Get(), &files);
  if (result < 0) {
    VN_TRACE_ERROR(22, result);
    return result;
  }
  lumpath::ApplyFiles(settings, &files, configChanged);
  return S_OK;
}

HRESULT CVoradaUpdWorker::OpenLookupService(CSettingsHelper& settings,
                                            CRefPtr<ILookupService>* lookup) {
  VN_TRACE_INFO(23);
  std::u16string server;
  HRESULT result = settings.GetString(lumpath::kRatingsConfigKey, u"ServerIP", &server);
  if (result < 0) {
    VN_TRACE_ERROR(24, result);
    return result;
  }
  if (server.empty()) {
    VN_TRACE_ERROR(25);
    return E_FAIL;
  }
  result = CreateLookupService(lookup->Receive());
  if (result < 0 || !*lookup) {
    VN_TRACE_ERROR(26, result);
    return result < 0 ? result : E_FAIL;
  }
  result = (*lookup)->SetServer(server.c_str());
  if (result < 0) VN_TRACE_ERROR(27, server, result);
  return result;
}

HRESULT CVoradaUpdWorker::ReadVersionsFile(ILookupService* lookup, FileTable* files) {
  VN_TRACE_INFO(28);
  std::string bytes;
  const HRESULT result =
      lumpath::DownloadAndVerify(lookup, lumpath::kVersionsFileName, TrustSettings(), &bytes);
  if (result < 0) {
    VN_TRACE_ERROR(29, lumpath::kVersionsFileName, result);
    return result;
  }
  return lumpath::ParseVersionsFile(bytes, files);
}

HRESULT CVoradaUpdWorker::DownloadChangedFiles(ILookupService* lookup, FileTable* files) {
  VN_TRACE_INFO(30);
  for (auto& [name, entry] : *files) {
    std::string bytes;
    const HRESULT result = lumpath::DownloadAndVerify(lookup, name, TrustSettings(), &bytes);
    if (result < 0) {
      VN_TRACE_ERROR(31, name, result);
      return result;
    }
    VN_TRACE_INFO(32, name, static_cast<uint32_t>(bytes.size()));
    entry.content.assign(bytes.c_str());
  }
  return S_OK;
}

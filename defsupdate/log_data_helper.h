// CLogDataHelper gives one operation a log of the framework's generic log (vnGLog.dll of
// the framework folder, created through the process-wide managed loader after its trust
// check): it opens the log, begins, fetches and writes records and commits them. It is a
// local object of the operation that uses it: one thread, one operation.
#pragma once

#include "TalGuid.h"
#include "frame/managed_helpers.h"
#include "frame/ref_ptr.h"
#include "vnGenericLog/ILogManager.h"
#include "vnLib/Paths.h"
#include "vnLib/Values.h"
#include "winplat/types.h"

inline constexpr char16_t kGenericLogDllName[] = u"vnGLog.dll";

class CLogDataHelper {
 public:
  CLogDataHelper() = default;
  // Releases the record, the log and the log manager.
  ~CLogDataHelper() = default;
  CLogDataHelper(const CLogDataHelper&) = delete;
  CLogDataHelper& operator=(const CLogDataHelper&) = delete;

  // Creates the log manager and opens the log `logId`: S_OK; E_OUTOFMEMORY when the
  // manager cannot be made or the log comes back null; OpenLog's failure.
  virtual HRESULT Open(const _TALGUID& logId);
  // Begins a record of the open log: BeginRecord's result; E_INVALIDARG without a log,
  // E_OUTOFMEMORY when no record comes back.
  virtual HRESULT BeginRecord();
  // The record begun, with a reference for the caller, into *record (what it held is
  // released first): S_OK, or E_INVALIDARG without a record or with a null `record`.
  virtual HRESULT GetRecord(IValueArray** record);
  // Commits the open log: Commit's result, or E_INVALIDARG without a log.
  virtual HRESULT Commit();
  // Writes `record` to the open log: WriteRecord's result, or E_FAIL without a manager
  // or log.
  virtual HRESULT Write(IValueArray* record);
  // Releases the log and the log manager.
  virtual void ReleaseAll();

 private:
  using ManagerCreator =
      CTalInterfaceManagedDLLHelper<kGenericLogDllName, vnTal::CVNPathProvider,
                                    vn::CTalInterfaceTrustedCacheMgdLoader,
                                    vnGenericLog::ILogManager, vnGenericLog::OID_LogManager,
                                    vnGenericLog::IID_LogManager>;

  ManagerCreator managerCreator_;
  // Destroyed in reverse order: record, log, manager.
  CRefPtr<vnGenericLog::ILogManager> manager_;
  CRefPtr<vnGenericLog::ILog> log_;
  CRefPtr<IValueArray> record_;
};

// The stand-in generic log of vnGLog.dll. The log manager hands out one log object per
// OpenLog; a log appends each record written to it as one line, "<UTC time> <record
// text>" (record_text.h), to "logs/<LOG-ID>.log" under the machine root, so the records
// of every process of the machine land in one file per log ID. The machine root's
// "framework/vnGLog.conf" may switch a call off for tests: "Fail.<call> = <HRESULT>" for
// OpenLog, WriteRecord and BeginRecord. Both objects keep no state but the log's ID, so
// any thread may call them.
#pragma once

#include "frame/object_base.h"
#include "vnGenericLog/ILogManager.h"

namespace vnglog {

class CLog : public CTalObject<vnGenericLog::ILog> {
 public:
  // A new log object of `logId` with one reference for the caller; null when memory
  // ran out.
  static vnGenericLog::ILog* Create(const _TALGUID& logId) noexcept;

  // Appends the record's line: S_OK, E_INVALIDARG for a null record, E_FAIL when the
  // file cannot be written.
  HRESULT WriteRecord(IValueArray* record) override;
  // Lines are written whole at WriteRecord; S_OK.
  HRESULT Commit(uint32_t flags) override;
  // A new, empty value array of the core module: S_OK, E_INVALIDARG for a null `record`,
  // E_OUTOFMEMORY when none can be made.
  HRESULT BeginRecord(uint32_t kind, uint32_t capacity, uint32_t flags,
                      IValueArray** record) override;

 private:
  _TALGUID logId_{};
};

class CLogManager : public CTalObject<vnGenericLog::ILogManager, vnGenericLog::IID_LogManager> {
 public:
  // A log object of `logId`: S_OK, E_INVALIDARG for a null argument, E_OUTOFMEMORY.
  HRESULT OpenLog(const _TALGUID* logId, vnGenericLog::ILog** log) override;
};

}  // namespace vnglog

// The framework's generic log (object OID_LogManager in vnGLog.dll): logs named by ID,
// each a sequence of records. A record is a value array (IValueArray) that the caller
// fills and hands to WriteRecord. Any thread may call. Slots the framework defines but
// nothing here uses keep their places and answer VN_E_NOTIMPL.
#pragma once

#include <cstdint>

#include "ITalBase.h"
#include "vnLib/Values.h"
#include "winplat/types.h"

namespace vnGenericLog {

// {6D35FCA2-FCC1-493A-8B93-9754EA705570}
inline constexpr _TALGUID OID_LogManager = {
    0x6D35FCA2, 0xFCC1, 0x493A, {0x8B, 0x93, 0x97, 0x54, 0xEA, 0x70, 0x55, 0x70}};
// {0CCBE7DF-FCB7-4794-855D-472FBC63FBE1}
inline constexpr _TALGUID IID_LogManager = {
    0x0CCBE7DF, 0xFCB7, 0x4794, {0x85, 0x5D, 0x47, 0x2F, 0xBC, 0x63, 0xFB, 0xE1}};
// {27E24364-E5E4-406E-86DA-12EAD9A6217F}, the update log.
inline constexpr _TALGUID LOGID_Update = {
    0x27E24364, 0xE5E4, 0x406E, {0x86, 0xDA, 0x12, 0xEA, 0xD9, 0xA6, 0x21, 0x7F}};

class ILog : public ITalBase {
 public:
  virtual HRESULT ReservedSlot3() { return E_NOTIMPL; }
  virtual HRESULT ReservedSlot4() { return E_NOTIMPL; }
  virtual HRESULT ReservedSlot5() { return E_NOTIMPL; }
  virtual HRESULT ReservedSlot6() { return E_NOTIMPL; }
  virtual HRESULT ReservedSlot7() { return E_NOTIMPL; }
  virtual HRESULT ReservedSlot8() { return E_NOTIMPL; }
  // Slot 9. Appends `record` to the log.
  virtual HRESULT WriteRecord(IValueArray* record) = 0;
  virtual HRESULT ReservedSlot10() { return E_NOTIMPL; }
  // Slot 11. Makes the records written so far durable; `flags` 0.
  virtual HRESULT Commit(uint32_t flags) = 0;
  virtual HRESULT ReservedSlot12() { return E_NOTIMPL; }
  virtual HRESULT ReservedSlot13() { return E_NOTIMPL; }
  // Slot 14. A new, empty record with one reference for the caller; callers pass
  // (0, 1000, 0).
  virtual HRESULT BeginRecord(uint32_t kind, uint32_t capacity, uint32_t flags,
                              IValueArray** record) = 0;

 protected:
  ~ILog() = default;
};

class ILogManager : public ITalBase {
 public:
  virtual HRESULT ReservedSlot3() { return E_NOTIMPL; }
  virtual HRESULT ReservedSlot4() { return E_NOTIMPL; }
  virtual HRESULT ReservedSlot5() { return E_NOTIMPL; }
  virtual HRESULT ReservedSlot6() { return E_NOTIMPL; }
  virtual HRESULT ReservedSlot7() { return E_NOTIMPL; }
  // Slot 8. The log `logId` with one reference for the caller.
  virtual HRESULT OpenLog(const _TALGUID* logId, ILog** log) = 0;

 protected:
  ~ILogManager() = default;
};

}  // namespace vnGenericLog

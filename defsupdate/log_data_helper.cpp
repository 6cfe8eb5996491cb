#include "defsupdate/log_data_helper.h"

#include "frame/trace.h"

// {C91E5A37-0F4B-4E28-8D63-B7A2F15C09D4}
VN_TRACE_UNIT(0xC91E5A37, 0x0F4B, 0x4E28, 0x8D, 0x63, 0xB7, 0xA2, 0xF1, 0x5C, 0x09, 0xD4)

HRESULT CLogDataHelper::Open(const _TALGUID& logId) {
  const VNRESULT created = managerCreator_.CreateObject(
      CTalInterfaceManagedLoader::GetSharedLoader(), manager_.Receive());
  if (created < 0 || !manager_) {
    VN_TRACE_ERROR(10, created);
    return E_OUTOFMEMORY;
  }
  const HRESULT opened = manager_->OpenLog(&logId, log_.Receive());
  if (FAILED(opened)) {
    VN_TRACE_ERROR(11, opened);
    return opened;
  }
  return log_ ? opened : E_OUTOFMEMORY;
}

HRESULT CLogDataHelper::BeginRecord() {
  if (!log_) return E_INVALIDARG;
  const HRESULT begun = log_->BeginRecord(0, 1000, 0, record_.Receive());
  if (!record_) {
    VN_TRACE_ERROR(12, begun);
    return E_OUTOFMEMORY;
  }
  return begun;
}

HRESULT CLogDataHelper::GetRecord(IValueArray** record) {
  if (!record_ || record == nullptr) return E_INVALIDARG;
  if (*record != nullptr) (*record)->Release();
  record_->AddRef();
  *record = record_.Get();
  return S_OK;
}

HRESULT CLogDataHelper::Commit() {
  if (!log_) return E_INVALIDARG;
  return log_->Commit(0);
}

HRESULT CLogDataHelper::Write(IValueArray* record) {
  if (!manager_ || !log_) {
    VN_TRACE_ERROR(13);
    return E_FAIL;
  }
  return log_->WriteRecord(record);
}

void CLogDataHelper::ReleaseAll() {
  log_.Release();
  manager_.Release();
}

/*
 * Opens the update log, builds a record of two nested arrays and writes it, giving up at the first
 * failure except that of the source flag.
 */
#include "defsupdate/update_log_record.h"

#include "defsupdate/log_data_helper.h"
#include "frame/ref_ptr.h"
#include "frame/trace.h"
#include "vnLib/Values.h"

// {F04D7B62-2A9C-4B13-86E5-3C1D9A0E7B58}
VN_TRACE_UNIT(0xF04D7B62, 0x2A9C, 0x4B13, 0x86, 0xE5, 0x3C, 0x1D, 0x9A, 0x0E, 0x7B, 0x58)

HRESULT WriteUpdateLogRecord(bool sourceFlag, const char16_t* version) {
  CLogDataHelper log;
  const HRESULT opened = log.Open(vnGenericLog::LOGID_Update);
  if (FAILED(opened)) {
    VN_TRACE_ERROR(10, opened);
    return opened;
  }
  CRefPtr<IValueArray> record;
  CRefPtr<IValueArray> data;
  *record.Receive() = vnLib::CreateArrayObject();
  *data.Receive() = vnLib::CreateArrayObject();
  // One check covers both creations; if only one succeeded, its CRefPtr releases it on return.
  if (!record || !data) {
    VN_TRACE_ERROR(11);
    return E_OUTOFMEMORY;
  }
  // The record holds the data array by reference, so it may be filled after.
  if (!record->SetObject(1, data.Get())) {
    VN_TRACE_ERROR(12);
    return E_FAIL;
  }
  if (!data->SetString(0, version)) {
    VN_TRACE_ERROR(13);
    return E_FAIL;
  }
  // The one element that may be missing: the record is still written with the version alone.
  if (!data->SetBool(1, sourceFlag)) VN_TRACE_ERROR(14);
  const HRESULT written = log.Write(record.Get());
  if (FAILED(written)) {
    VN_TRACE_ERROR(15, written);
  } else {
    VN_TRACE_INFO(16, version);
  }
  return written;
}

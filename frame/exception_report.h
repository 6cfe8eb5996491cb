// Reporting a caught exception through the framework's error record: the record is
// filled with the kind, name and message of the exception and the place of the guarded
// operation, then traced by its name and full text (TraceExceptionInfo). The record is
// the caller's, built empty for the guarded operation. Any thread.
#pragma once

#include <cstdint>
#include <new>

#include "vnLib/ExceptionInfo.h"

// Fills `record` for an allocation failure caught in the operation guarded at `file`
// (the source unit's path) and `line`, and traces it.
void ReportException(vnLib::CExceptionInfo& record, const std::bad_alloc& error,
                     const char16_t* file, uint32_t line);

// Runs `body`, which returns an HRESULT; an allocation failure fills an error record for
// `file` and `line`, is traced, and gives E_OUTOFMEMORY.
template <class Body>
int32_t GuardAllocation(const char16_t* file, uint32_t line, Body&& body) {
  vnLib::CExceptionInfo record;
  try {
    return body();
  } catch (const std::bad_alloc& error) {
    ReportException(record, error, file, line);
    return static_cast<int32_t>(0x8007000E);  // E_OUTOFMEMORY
  }
}
